#!/usr/bin/env python3
"""A TLS WebSocket server on 127.0.0.1 for the tests: it offers h2 and
http/1.1, answers each upgrade with 101 and then one text frame naming the
protocol the client's ALPN settled on. Prints its port, then serves until
killed. Arguments: certificate file, key file."""
import base64
import hashlib
import socket
import ssl
import sys

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def frame(text):
    data = text.encode()
    return bytes([0x81, len(data)]) + data


def serve(conn):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            return
        request += chunk
    key = b""
    for line in request.split(b"\r\n"):
        if line.lower().startswith(b"sec-websocket-key:"):
            key = line.split(b":", 1)[1].strip()
    accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
    conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                 b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    conn.sendall(frame("alpn=" + str(conn.selected_alpn_protocol())))
    while conn.recv(4096):
        pass


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    context.set_alpn_protocols(["h2", "http/1.1"])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        raw, _ = listener.accept()
        try:
            with context.wrap_socket(raw, server_side=True) as conn:
                serve(conn)
        except (ssl.SSLError, OSError):
            raw.close()


if __name__ == "__main__":
    main()
