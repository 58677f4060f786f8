#!/usr/bin/env python3
"""A stand-in for the lobby service, for tests and for playing on one network.

It answers the online service's HTTP requests and the room WebSocket from
what the client is documented to send and read, and it is written apart from
the client so that a mistake shared by both cannot hide. Python's standard
library only.

    python3 tools/lobby/lobby.py --listen 127.0.0.1:0 --port-file F \
        [--pid-file F] [--seed N] [--hold-ms N] [--delay-ms N] [--test-control]
        [--country CC] [--turn 127.0.0.1:PORT --turn-secret-file F [--turn-expired]]
        [--with-parent]

--hold-ms is the longest a /v1/wait or /v1/random/wait is held (20000 by
default); --delay-ms holds every plain answer back that long.

It binds 127.0.0.1 unless told otherwise and ends on SIGTERM, or with
--with-parent once the process that started it is gone. With
--test-control, paths under /_test/ script answers and read its state.
"""
import argparse
import base64
import hashlib
import json
import os
import random
import re
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl

import lobby_watch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lobby_v1  # noqa: E402
from rooms2 import ROOMS2_CONTROLS, Rooms2, rooms2_control, send_all  # noqa: E402
import rooms2_table  # noqa: E402

WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
MAX_BODY = 1 << 20       # requests larger than this are refused
MAX_FRAME = 1 << 20      # WebSocket frames larger than this end the socket
MAX_LOG = 10000          # request log entries kept
SECRET_KEYS = ("key", "mkey", "owner_key")  # blanked in the request log


def blank_query(path):
    """The path with the values of key=, k= and mkey= blanked."""
    return re.sub(r"([?&](?:key|k|mkey)=)[^&#]*", r"\1", path)


def blank_keys(value):
    if isinstance(value, dict):
        return {k: ("" if k in SECRET_KEYS else blank_keys(v)) for k, v in value.items()}
    if isinstance(value, list):
        return [blank_keys(v) for v in value]
    return value


def blank_body(body):
    """The body with the values of every key member blanked."""
    if not body:
        return body
    try:
        return json.dumps(blank_keys(json.loads(body)), separators=(",", ":"))
    except ValueError:
        pass
    # Binary bodies (watch records) by their size: their control bytes would
    # reach the log as escapes a strict JSON reader refuses.
    if re.search(r"[\x00-\x08\x0b\x0c\x0e-\x1f]", body):
        return f"<{len(body)} bytes>"
    return re.sub(r'("(?:key|mkey|owner_key)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+)', r'\1""', body)


class Lobby:
    """Everything the handlers share, under one lock."""

    def __init__(self, seed, hold_ms, control, options=None):
        self.lock = threading.Lock()
        self.random = random.Random(seed)
        self.hold_ms = hold_ms
        self.control = control
        self.v1 = lobby_v1.V1(self, options) if options is not None else None
        self.watch = lobby_watch.Watch(self.lock, self.clock_ms)
        self.reset()

    def reset(self):
        with self.lock:
            self.scripts = {}        # (method or "*", path) -> list of answers
            self.ws_refusals = {}    # path -> status
            self.log = []
            self.clock_offset_ms = 0.0
            self.rooms = []
            self.sockets = []
            if self.v1 is not None:
                self.v1.reset()
            self.watch.reset()
            if not hasattr(self, "rooms2"):
                self.rooms2 = Rooms2(self)
            self.rooms2.reset()

    def clock_ms(self):
        return time.monotonic() * 1000.0 + self.clock_offset_ms

    def take_script(self, method, path):
        with self.lock:
            for key in ((method, path), ("*", path)):
                queue = self.scripts.get(key)
                if not queue:
                    continue
                answer = queue[0]
                if answer["times"] > 0:
                    answer["times"] -= 1
                    if answer["times"] == 0:
                        queue.pop(0)
                return dict(answer)
        return None

    def note(self, method, path, body, status):
        if path.startswith("/_test/"):
            return
        with self.lock:
            self.log.append({"method": method, "path": blank_query(path),
                             "body": blank_body(body), "status": status})
            del self.log[:-MAX_LOG]

    def online_answer(self):
        with self.lock:
            rooms = list(self.rooms) + (self.v1.online_rooms() if self.v1 is not None else []) + \
                self.rooms2.listing()
        return 200, {"features": {"watch": True}, "rooms": rooms}


class WebSocket:
    """The server side of one RFC 6455 connection."""

    def __init__(self, lobby, sock, path):
        self.lobby = lobby
        self.sock = sock
        self.path = path
        self.send_lock = threading.Lock()
        self.open = True
        self.on_binary = None    # a binary message's handler, when set
        self.room2_args = None   # code, mid and mkey of a /v2 room's member

    def send_frame(self, opcode, payload):
        head = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([n])
        elif n < 65536:
            head += bytes([126]) + n.to_bytes(2, "big")
        else:
            head += bytes([127]) + n.to_bytes(8, "big")
        with self.send_lock:
            if not self.open:
                return
            try:
                self.sock.sendall(head + payload)
            except OSError:
                self.open = False

    def send_text(self, text):
        self.send_frame(0x1, text.encode("utf-8", "replace"))

    def close(self, code=1000):
        self.send_frame(0x8, code.to_bytes(2, "big"))
        with self.send_lock:
            self.open = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def read_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    def run(self):
        try:
            while self.open:
                b0, b1 = self.read_exact(2)
                opcode = b0 & 0x0F
                n = b1 & 0x7F
                if n == 126:
                    n = int.from_bytes(self.read_exact(2), "big")
                elif n == 127:
                    n = int.from_bytes(self.read_exact(8), "big")
                if not b1 & 0x80 or n > MAX_FRAME:
                    # Clients must mask every frame.
                    self.close(1002)
                    break
                mask = self.read_exact(4)
                data = bytes(c ^ mask[i % 4] for i, c in enumerate(self.read_exact(n)))
                if opcode == 0x8:
                    self.close(1000)
                    break
                if opcode == 0x9:
                    self.send_frame(0xA, data)
                elif opcode == 0x1 and data == b"ping":
                    self.send_text("pong")
                elif opcode == 0x2 and self.on_binary:
                    self.on_binary(data)
                elif opcode == 0x1 and self.room2_args is not None:
                    with self.lobby.lock:
                        sends = self.lobby.rooms2.socket_text(self, data.decode("utf-8", "replace"))
                    send_all(sends)
        except (EOFError, OSError, ValueError):
            pass
        finally:
            with self.send_lock:
                self.open = False
            with self.lobby.lock:
                if self in self.lobby.sockets:
                    self.lobby.sockets.remove(self)
                self.lobby.rooms2.drop_socket(self)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "lobby"

    def log_message(self, fmt, *args):
        pass

    @property
    def lobby(self):
        return self.server.lobby

    def read_body(self):
        n = int(self.headers.get("Content-Length") or 0)
        if n < 0 or n > MAX_BODY:
            raise ValueError("body too large")
        self.raw_body = self.rfile.read(n) if n else b""
        return self.raw_body.decode("utf-8", "replace")

    def answer(self, status, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else (
            body.encode("utf-8") if isinstance(body, str) else json.dumps(body).encode("utf-8"))
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, method):
        path = self.path
        try:
            body = self.read_body()
        except ValueError:
            self.note_and_answer(method, path, "", 413, {"error": "too_large"})
            return
        if path.startswith("/_test/"):
            if not self.lobby.control:
                self.note_and_answer(method, path, body, 404, {"error": "not_found"})
                return
            status, answer = self.control(method, path, body)
            self.answer(status, answer)
            return
        if method == "GET" and self.headers.get("Upgrade", "").lower() == "websocket":
            self.upgrade(path)
            return
        script = self.lobby.take_script(method, path.split("?", 1)[0])
        if script is not None:
            time.sleep(max(0, script.get("delay_ms", 0)) / 1000.0)
            if script.get("drop"):
                self.lobby.note(method, path, body, 0)
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            self.note_and_answer(method, path, body, script.get("status", 200), script.get("body", ""))
            return
        if self.lobby.hold_ms:
            time.sleep(self.lobby.hold_ms / 1000.0)
        route, _, query = path.partition("?")
        watched = self.lobby.watch.handle(method, route, dict(parse_qsl(query)), self.raw_body)
        v1 = self.lobby.v1.handle(route, body, self.client_address[0]) \
            if self.lobby.v1 is not None and method == "POST" else None
        if v1 is not None:
            status, answer = v1
        elif method == "GET" and route == "/v1/online":
            status, answer = self.lobby.online_answer()
        elif watched is not None:
            status, answer = watched
            if not isinstance(answer, (bytes, dict)):
                self.lobby.note(method, path, body, status)
                self.answer_stream(status, answer)
                return
        elif method == "POST" and path.split("?", 1)[0].startswith("/v2/room/"):
            status, answer = self.rooms2_request(path.split("?", 1)[0][len("/v2/room/"):], body)
        else:
            status, answer = 404, {"error": "not_found"}
        self.note_and_answer(method, path, body, status, answer)

    def note_and_answer(self, method, path, body, status, answer):
        self.lobby.note(method, path, body, status)
        self.answer(status, answer)

    def answer_stream(self, status, pieces):
        """A chunked answer from a generator of byte pieces."""
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            for piece in pieces:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass
        self.close_connection = True

    def rooms2_request(self, what, body):
        try:
            args = json.loads(body) if body else {}
        except ValueError:
            return 400, {"error": "bad_json"}
        if not isinstance(args, dict):
            return 400, {"error": "bad_json"}
        with self.lobby.lock:
            status, answer, sends = self.lobby.rooms2.request(what, args)
        send_all(sends)
        return status, answer

    def upgrade(self, path):
        lobby = self.lobby
        route, _, query_text = path.partition("?")
        watch_query = dict(parse_qsl(query_text))
        room2_args = None
        if path.split("?", 1)[0] == "/v2/room/ws":
            query = urllib.parse.parse_qs(path.split("?", 1)[1] if "?" in path else "")
            room2_args = {k: query.get(k, [""])[0] for k in ("code", "mid", "mkey")}
        with lobby.lock:
            refusal = lobby.ws_refusals.get(path.split("?", 1)[0])
            if room2_args is not None and not refusal and lobby.rooms2.member_of(room2_args)[2]:
                refusal = 403
        refusal = refusal or lobby.watch.upgrade_refusal(route, watch_query)
        key = self.headers.get("Sec-WebSocket-Key", "")
        if refusal or not key or self.headers.get("Sec-WebSocket-Version") != "13":
            status = refusal or 400
            lobby.note("GET", path, "", status)
            self.answer(status, {"error": "refused"})
            return
        room = None
        if lobby.v1 is not None and path.split("?", 1)[0] == "/v1/room/ws":
            room = lobby.v1.socket_room(path.partition("?")[2])
            if room is None:
                lobby.note("GET", path, "", 404)
                self.answer(404, {"error": "no_room"})
                return
        accept = base64.b64encode(hashlib.sha1((key + WS_GUID).encode()).digest()).decode()
        # Listed before the client can see the 101, so a send right after it
        # reaches this socket; its send lock keeps frames behind the headers.
        ws = WebSocket(lobby, self.connection, path)
        ws.room = room
        ws.room2_args = room2_args
        sends = []
        with ws.send_lock:
            with lobby.lock:
                lobby.sockets.append(ws)
                if room2_args is not None:
                    sends = lobby.rooms2.add_socket(ws)
            self.send_response(101)
            self.send_header("Upgrade", "websocket")
            self.send_header("Connection", "Upgrade")
            self.send_header("Sec-WebSocket-Accept", accept)
            self.end_headers()
            self.wfile.flush()
        lobby.note("GET", path, "", 101)
        # The room's state goes out behind the 101.
        send_all(sends)
        if room is not None:
            lobby.v1.socket_opened(ws, room)
        lobby.watch.socket_opened(ws, route, watch_query)
        ws.run()
        self.close_connection = True

    def control(self, method, path, body):
        lobby = self.lobby
        try:
            args = json.loads(body) if body else {}
        except ValueError:
            return 400, {"error": "bad_json"}
        if not isinstance(args, dict):
            return 400, {"error": "bad_json"}
        what = path[len("/_test/"):].split("?", 1)[0]
        if what == "script" and method == "POST":
            answer = {"status": int(args.get("status", 200)), "body": str(args.get("body", "")),
                      "delay_ms": int(args.get("delay_ms", 0)), "drop": bool(args.get("drop", False)),
                      "times": int(args.get("times", 0))}
            key = (str(args.get("method", "*")), str(args.get("path", "")))
            with lobby.lock:
                lobby.scripts.setdefault(key, []).append(answer)
            return 200, {"ok": True}
        if what == "refuse_ws" and method == "POST":
            with lobby.lock:
                lobby.ws_refusals[str(args.get("path", ""))] = int(args.get("status", 403))
            return 200, {"ok": True}
        if what == "close_sockets" and method == "POST":
            after = max(0, int(args.get("after_ms", 0))) / 1000.0

            def close_all():
                with lobby.lock:
                    sockets = list(lobby.sockets)
                for ws in sockets:
                    ws.close(1001)
            threading.Timer(after, close_all).start()
            return 200, {"ok": True}
        if what == "send" and method == "POST":
            with lobby.lock:
                sockets = [ws for ws in lobby.sockets
                           if not args.get("path") or ws.path.split("?", 1)[0] == args["path"]]
            for ws in sockets:
                ws.send_text(str(args.get("text", "")))
            return 200, {"sent": len(sockets)}
        if what in ROOMS2_CONTROLS:
            return rooms2_control(lobby, what, method, args)
        if what == "clock" and method == "POST":
            with lobby.lock:
                lobby.clock_offset_ms += float(args.get("advance_ms", 0))
            return 200, {"clock_ms": lobby.clock_ms()}
        if what == "state" and method == "GET":
            with lobby.lock:
                scripts = {f"{m} {p}": len(q) for (m, p), q in lobby.scripts.items() if q}
                state = {"clock_ms": lobby.clock_ms(), "sockets": len(lobby.sockets),
                         "rooms": len(lobby.rooms), "scripts": scripts,
                         "requests": len(lobby.log)}
                if lobby.v1 is not None:
                    state["lobby_rooms"] = lobby.v1.state()
                    state["tickets"] = len(lobby.v1.tickets)
            return 200, state
        if what == "reset" and method == "POST":
            with lobby.lock:
                sockets = list(lobby.sockets)
            for ws in sockets:
                ws.close(1001)
            lobby.reset()
            return 200, {"ok": True}
        handled = lobby.watch.control(method, what, args)
        if handled is not None:
            return handled
        if what == "log" and method == "GET":
            with lobby.lock:
                entries = list(lobby.log)
            return 200, {"requests": entries}
        return 404, {"error": "not_found"}

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that hung up mid-request is no news.
        if isinstance(sys.exc_info()[1], OSError):
            return
        super().handle_error(request, client_address)


def write_atomically(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    p = argparse.ArgumentParser(description="A lobby stand-in on this machine.")
    p.add_argument("--listen", default="127.0.0.1:0", help="host:port (default 127.0.0.1:0)")
    p.add_argument("--port-file", help="write the port here once listening")
    p.add_argument("--pid-file", help="write the process id here")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--hold-ms", type=int, default=20000, help="hold a /v1/wait at most this long")
    p.add_argument("--delay-ms", type=int, default=0, help="hold every plain answer this long")
    p.add_argument("--test-control", action="store_true", help="serve the /_test/ paths")
    lobby_v1.add_options(p)
    p.add_argument("--table", action="store_true", help="run the /v2 rooms' table")
    p.add_argument("--with-parent", action="store_true", help="end once the starting process is gone")
    a = p.parse_args()

    host, _, port = a.listen.rpartition(":")
    host = host.strip("[]") or "127.0.0.1"
    if ":" in host:
        Server.address_family = socket.AF_INET6
    server = Server((host, int(port or 0)), Handler)
    server.lobby = Lobby(a.seed, a.delay_ms, a.test_control, a)
    server.lobby.rooms2.table_on = a.table

    def table_ticker(lobby):
        # What time changes at a table (a missed call, a connection past its
        # limit) reaches the members without waiting for a request.
        while True:
            time.sleep(0.1)
            with lobby.lock:
                sends = rooms2_table.tick(lobby.rooms2)
            send_all(sends)
    threading.Thread(target=table_ticker, args=(server.lobby,), daemon=True).start()

    def stop(signum, frame):
        # An exception raised here lands in whatever runs at that moment, and
        # a weakref callback swallows it, losing the SIGTERM. shutdown() waits
        # for the serving loop, so it is asked from a thread of its own.
        threading.Thread(target=server.shutdown, daemon=True).start()
    signal.signal(signal.SIGTERM, stop)

    if a.with_parent:
        # A test that crashes never stops its stand-in, which would then hold
        # the test runner's output pipe open.
        parent = os.getppid()

        def watch_parent():
            while os.getppid() == parent:
                time.sleep(0.5)
            os.kill(os.getpid(), signal.SIGTERM)
        threading.Thread(target=watch_parent, daemon=True).start()

    if a.pid_file:
        write_atomically(a.pid_file, f"{os.getpid()}\n")
    if a.port_file:
        write_atomically(a.port_file, f"{server.server_address[1]}\n")
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
