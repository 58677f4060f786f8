#!/usr/bin/env python3
"""The lobby stand-in's table of a /v2 room: a member who misses its call
three times is put out (410 to its requests, {"removed":"ready"} on its
socket), a pair that couldn't connect twice in a row is kept apart
(`you.bar`), and the table's match is published under the room's watch code
with the seat's watch key. Talks to a stand-in of its own on 127.0.0.1 and
moves its clock; nothing leaves the machine.

    table_standin_test.py PATH/TO/lobby.py
"""
import base64
import http.client
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tied  # noqa: E402

LOBBY = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "tools", "lobby", "lobby.py")


class StandIn:
    def __init__(self):
        for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            os.environ.pop(name, None)
        self.dir = tempfile.mkdtemp(prefix="qv_table_")
        port_file = os.path.join(self.dir, "port")
        self.process = tied.popen([sys.executable, LOBBY, "--port-file", port_file, "--test-control",
                                   "--seed", "5", "--table"])
        deadline = time.time() + 10
        self.port = 0
        while time.time() < deadline and not self.port:
            try:
                with open(port_file) as f:
                    self.port = int(f.read())
            except (OSError, ValueError):
                time.sleep(0.02)

    def call(self, path, body=None, method="POST", raw=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        data = raw if raw is not None else json.dumps(body) if isinstance(body, dict) else (body or "")
        c.request(method, path, body=data, headers={"Content-Type": "application/json"})
        r = c.getresponse()
        text = r.read()
        c.close()
        try:
            return r.status, json.loads(text.decode())
        except ValueError:
            return r.status, text

    def advance(self, ms):
        self.call("/_test/clock", {"advance_ms": ms})

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Socket:
    """A member's room WebSocket, text messages only."""

    def __init__(self, port, m):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        path = "/v2/room/ws?code=%s&mid=%s&mkey=%s" % (m["code"], m["mid"], m["mkey"])
        self.s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.s.recv(1)
        assert b" 101 " in head.split(b"\r\n")[0], head

    def exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.s.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    def message(self):
        """The next text message, or None once the socket closed."""
        while True:
            try:
                b0, b1 = self.exact(2)
            except (EOFError, OSError):
                return None
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self.exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self.exact(8))[0]
            data = self.exact(n)
            if b0 & 0x0F == 0x8:
                return None
            if b0 & 0x0F == 0x1:
                return json.loads(data.decode())

    def close(self):
        self.s.close()


class Table(unittest.TestCase):
    def setUp(self):
        self.lobby = StandIn()
        self.assertTrue(self.lobby.port)

    def tearDown(self):
        self.lobby.stop()

    def create(self, name):
        status, m = self.lobby.call("/v2/room/create", {"name": name, "room": "T", "cands": ["127.0.0.1:1"]})
        self.assertEqual(status, 200)
        return m

    def enter(self, code, name):
        status, m = self.lobby.call("/v2/room/enter", {"code": code, "name": name, "cands": ["127.0.0.1:2"]})
        self.assertEqual(status, 200)
        return m

    def op(self, m, what, **more):
        body = {"code": m["code"], "mid": m["mid"], "mkey": m["mkey"]}
        body.update(more)
        return self.lobby.call("/v2/room/" + what, body)

    def state(self, m):
        status, answer = self.op(m, "poll")
        self.assertEqual(status, 200, answer)
        return answer["state"]

    def seat(self, m):
        """Called, it says "ready" and sits down: its seat, once both sides are taken."""
        self.assertTrue(self.state(m).get("ready", {}).get("you"), self.state(m))
        self.assertEqual(self.op(m, "ready")[0], 200)
        you = self.state(m)["you"]
        self.assertEqual(you["pos"], 0)
        return you.get("seat")

    def test_the_third_missed_call_puts_the_member_out(self):
        a = self.create("ANN")
        b = self.enter(a["code"], "BOB")
        ws = Socket(self.lobby.port, b)
        self.assertIn("state", ws.message())
        for miss in (1, 2, 3):
            call = self.state(b).get("ready", {})
            self.assertTrue(call.get("you"), (miss, call))
            self.lobby.advance(call["deadline_ms"] + 1)
            if miss < 3:
                # Time alone tells the line: AWAY, without a request.
                while True:
                    m = ws.message()
                    self.assertIsNotNone(m)
                    if "state" in m and not m["state"]["you"]["ready"]:
                        break
                self.assertEqual(self.op(b, "ready")[0], 200)
        # The socket is told, then closed; requests are answered 410.
        said = []
        while True:
            m = ws.message()
            if m is None:
                break
            said.append(m)
        self.assertIn({"removed": "ready"}, said)
        status, answer = self.op(b, "poll")
        self.assertEqual(status, 410)
        self.assertEqual(answer.get("why"), "ready")
        # Another key for the same id is no member at all.
        status, answer = self.lobby.call("/v2/room/poll", {"code": b["code"], "mid": b["mid"], "mkey": "0" * 32})
        self.assertEqual((status, answer.get("error")), (404, "not_member"))
        self.assertEqual([n for n in self.lobby.call("/_test/rooms2", method="GET")[1]["rooms"][0]["line"]], [])
        ws.close()

    def test_a_pair_that_could_not_connect_twice_is_kept_apart(self):
        self.lobby.call("/_test/table", {"on": True, "connect_ms": 60000, "bar_ms": 120000})
        a = self.create("ANN")
        b = self.enter(a["code"], "BOB")
        for attempt in (1, 2):
            if attempt == 2:
                for m in (a, b):
                    self.assertEqual(self.op(m, "ready")[0], 200)
                self.seat(a)
            self.seat(b)
            self.assertEqual(self.state(a)["table"]["phase"], "CONNECTING")
            self.lobby.advance(60001)
            s = self.state(b)
            self.assertEqual(s["table"]["last"]["why"], "connect")
            self.assertEqual(s["table"]["last"]["twice"], attempt == 2)
            self.assertFalse(s["you"]["ready"])
            self.assertNotIn("bar", s["you"])
        # ANN sits again; BOB, READY, is passed over while she is at the table.
        for m in (a, b):
            self.assertEqual(self.op(m, "ready")[0], 200)
        self.seat(a)
        s = self.state(b)
        self.assertEqual(s["you"]["bar"]["name"], "ANN")
        self.assertGreater(s["you"]["bar"]["ms"], 100000)
        self.assertNotIn("ready", s)
        carol = self.enter(a["code"], "CAROL")
        self.assertEqual(self.seat(carol)["peer"]["name"], "ANN")
        self.assertNotIn("bar", self.state(carol)["you"])
        # Once the time is up the two may meet again.
        self.op(carol, "leave")
        self.lobby.advance(120001)
        s = self.state(b)
        self.assertNotIn("bar", s["you"])
        self.assertTrue(s.get("ready", {}).get("you"))

    def test_the_tables_match_is_published_under_the_seats_watch_key(self):
        a = self.create("ANN")
        code = a["wid"]
        status, seen = self.lobby.call("/v1/watch/seen?w=%s&s=00000000000000aa" % code)
        self.assertEqual(status, 200)
        self.assertNotIn("match", seen)
        b = self.enter(a["code"], "BOB")
        guest = self.seat(b)
        self.assertNotIn("wkey", guest)
        host = self.state(a)["you"]["seat"]
        self.assertEqual(len(host["wkey"]), 32)
        start = struct.pack("<IBBII", 0x31574656, 1, 1, 0x1234, 0) + bytes(16)
        status, answer = self.lobby.call("/v1/watch/start?w=%s&k=%s" % (code, "f" * 32), raw=start)
        self.assertEqual(status, 404)
        status, answer = self.lobby.call("/v1/watch/start?w=%s&k=%s" % (code, host["wkey"]), raw=start)
        self.assertEqual((status, answer.get("ok")), (200, True))
        status, seen = self.lobby.call("/v1/watch/seen?w=%s&s=00000000000000aa" % code)
        self.assertEqual(seen.get("match"), "0000000000001234")
        self.assertEqual(self.lobby.call("/v1/watch/start?w=%s&m=0000000000001234" % code, method="GET")[1], start)

    def play(self, a, b):
        """Both say "connecting" and "started": the table plays; its match number."""
        n = self.state(a)["table"]["n"]
        for m in (a, b):
            self.assertEqual(self.op(m, "connecting", n=n)[0], 200)
        for m in (a, b):
            self.assertEqual(self.op(m, "started", n=n)[0], 200)
        self.assertEqual(self.state(a)["table"]["phase"], "PLAYING")
        return n

    def test_a_replay_lost_again_seats_the_pair_anew_and_the_limit_sets_the_absent_one_away(self):
        self.lobby.call("/_test/table", {"on": True, "connect_ms": 20000})
        a = self.create("ANN")
        b = self.enter(a["code"], "BOB")
        first = self.seat(b)["token"]
        n = self.play(a, b)
        # The first "disconnect" replays the match under the same token.
        self.assertEqual(self.op(a, "result", winner="disconnect", n=n)[0], 200)
        s = self.state(a)
        self.assertEqual((s["table"]["phase"], s["table"]["n"]), ("PLAYING", n + 1))
        self.assertEqual(s["you"]["seat"]["token"], first)
        # The same token lost again: a new seat, connecting, the next number.
        self.assertEqual(self.op(a, "result", winner="disconnect", n=n + 1)[0], 200)
        s = self.state(a)
        self.assertEqual((s["table"]["phase"], s["table"]["n"]), ("CONNECTING", n + 2))
        self.assertEqual(s["table"]["last"], {"n": n + 1, "result": "void", "why": "disconnect"})
        self.assertNotEqual(s["you"]["seat"]["token"], first)
        # Only ANN connects: past the limit BOB, who never said so, is AWAY.
        self.assertEqual(self.op(a, "connecting", n=n + 2)[0], 200)
        self.lobby.advance(20001)
        self.assertEqual(self.state(a)["table"]["last"]["why"], "connect")
        self.assertTrue(self.state(a)["you"]["ready"])
        self.assertFalse(self.state(b)["you"]["ready"])

    def test_a_seated_member_back_with_its_place_voids_the_match_and_is_seated_anew(self):
        a = self.create("ANN")
        b = self.enter(a["code"], "BOB")
        first = self.seat(b)["token"]
        n = self.play(a, b)
        status, again = self.lobby.call("/v2/room/enter", {"code": a["code"], "name": "BOB", "mid": b["mid"],
                                                           "mkey": b["mkey"], "cands": ["127.0.0.1:3"]})
        self.assertEqual((status, again["mid"], again["back"]), (200, b["mid"], True))
        s = again["state"]
        self.assertEqual((s["table"]["phase"], s["table"]["n"]), ("CONNECTING", n + 1))
        self.assertEqual(s["table"]["last"], {"n": n, "result": "void", "why": "rejoin"})
        self.assertEqual(s["you"]["pos"], 0)
        self.assertNotEqual(s["you"]["seat"]["token"], first)
        self.assertEqual(self.state(a)["you"]["seat"]["token"], s["you"]["seat"]["token"])
        self.assertEqual(self.state(a)["you"]["seat"]["peer"]["cands"], ["127.0.0.1:3"])

    def test_the_room_list_and_the_code_lookups(self):
        a = self.create("ANN")
        self.lobby.call("/v2/room/settings", {"code": a["code"], "owner_key": a["owner_key"], "listed": True})
        b = self.enter(a["code"], "BOB")
        c = self.enter(a["code"], "CAROL")
        self.assertEqual(self.op(c, "leave_line")[0], 200)
        row = lambda: next(r for r in self.lobby.call("/v1/online", method="GET")[1]["rooms"] if r.get("v") == 2)
        self.assertEqual((row()["state"], row()["table"]), ("open", [{"name": "ANN", "country": ""}]))
        self.seat(b)
        self.play(a, b)
        r = row()
        self.assertEqual(r["state"], "playing")
        self.assertEqual([p["name"] for p in r["table"]], ["ANN", "BOB"])
        self.assertEqual((r["watchers"], r["streak"]), (1, 0))
        # A room of the older kind: listed with its game and watch code.
        offer = {"game": "vf4tuned", "version": "vf4-online-27", "content": "00000000000000aa", "name": "DAN",
                 "cands": [], "relay": "", "listed": True, "room": "OLD"}
        status, old = self.lobby.call("/v1/host", offer)
        self.assertEqual(status, 200)
        rows = [r for r in self.lobby.call("/v1/online", method="GET")[1]["rooms"] if r.get("code") == old["code"]]
        self.assertEqual([(r["game"], r["watch"]) for r in rows], [("vf4tuned", old["wid"])])
        # Its codes, typed where public rooms are entered, are the older kind's.
        for code in (old["code"], old["wid"]):
            status, answer = self.lobby.call("/v2/room/enter", {"code": code, "name": "EVE", "cands": []})
            self.assertEqual((status, answer), (412, {"error": "room_version"}), code)
        # The lookup knows a watch code, and its match once published.
        self.assertEqual(self.lobby.call("/v1/peek", {"code": old["wid"]}),
                         (200, {"state": "open", "watch": True}))
        start = struct.pack("<IBBII", 0x31574656, 1, 1, 0x77, 0) + bytes(16)
        status, _ = self.lobby.call("/v1/watch/start?w=%s&k=%s" % (old["wid"], old["wkey"]), raw=start)
        self.assertEqual(status, 200)
        self.assertEqual(self.lobby.call("/v1/peek", {"code": old["wid"]}),
                         (200, {"state": "playing", "watch": True}))
        self.assertEqual(self.lobby.call("/v1/peek", {"code": old["code"]}),
                         (200, {"state": "open", "watch": False}))
        self.assertEqual(self.lobby.call("/v1/peek", {"code": "ZZZZZZ"})[0], 404)


if __name__ == "__main__":
    unittest.main()
