#!/usr/bin/env python3
"""A scripted release feed for the update check's tests, on 127.0.0.1 only.

Prints its port, then answers by path: /ok (a release list), /403, /429,
/redirect-http and /redirect-https (to /ok on this server), /redirect-loop,
/big (just over 1 MiB), /slow (answers after 5 s) and /tls (how many TLS
hellos it has seen, which shows that a redirect to https was followed).
It ends when its standard input closes.
"""
import os
import socket
import sys
import threading
import time

RELEASE = ('[{"tag_name":"v1.0.1","html_url":"https://github.com/ombrel/quorvane/releases/tag/v1.0.1",'
           '"draft":false,"prerelease":false}]')
tls_hellos = 0


def answer(conn, status, body, headers=()):
    reason = {200: "OK", 302: "Found", 403: "Forbidden", 429: "Too Many Requests"}[status]
    head = "HTTP/1.1 %d %s\r\nContent-Length: %d\r\nConnection: close\r\n" % (status, reason, len(body))
    for h in headers:
        head += h + "\r\n"
    conn.sendall(head.encode() + b"\r\n" + body)


def serve(conn, port):
    global tls_hellos
    try:
        data = conn.recv(65536)
        if not data:
            return
        if data[0] == 0x16:
            tls_hellos += 1
            return
        path = data.split(b" ", 2)[1].decode()
        here = "127.0.0.1:%d" % port
        if path == "/ok":
            answer(conn, 200, RELEASE.encode())
        elif path in ("/403", "/429"):
            answer(conn, int(path[1:]), b'{"message":"API rate limit exceeded"}')
        elif path == "/redirect-http":
            answer(conn, 302, b"", ["Location: http://%s/ok" % here])
        elif path == "/redirect-https":
            answer(conn, 302, b"", ["Location: https://%s/ok" % here])
        elif path == "/big":
            answer(conn, 200, b"[" + b" " * (1 << 20) + b"]")
        elif path == "/slow":
            time.sleep(5)
            answer(conn, 200, RELEASE.encode())
        elif path == "/tls":
            answer(conn, 200, str(tls_hellos).encode())
        else:
            answer(conn, 403, b"")
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port = listener.getsockname()[1]
    print(port, flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, port), daemon=True).start()


main()
