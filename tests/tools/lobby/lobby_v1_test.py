#!/usr/bin/env python3
"""The lobby stand-in's /v1 paths: statuses and keys of each, the pairing of
the pool, the room's line, and expiry on the lobby's clock. Talks to a
stand-in of its own on 127.0.0.1; nothing leaves the machine.

    lobby_v1_test.py PATH/TO/lobby.py
"""
import base64
import hashlib
import hmac
import http.client
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tied  # noqa: E402

LOBBY = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "tools", "lobby", "lobby.py")
CODE = re.compile(r"^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}$")
OFFER = {"game": "vf4tuned", "version": "vf4-online-27", "content": "00000000000000aa"}


class StandIn:
    def __init__(self, *extra):
        for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            os.environ.pop(name, None)
        self.dir = tempfile.mkdtemp(prefix="qv_v1_")
        port_file = os.path.join(self.dir, "port")
        self.process = tied.popen([sys.executable, LOBBY, "--port-file", port_file, "--test-control",
                                   "--hold-ms", "200", "--seed", "7", *extra])
        deadline = time.time() + 10
        self.port = 0
        while time.time() < deadline and not self.port:
            try:
                with open(port_file) as f:
                    self.port = int(f.read())
            except (OSError, ValueError):
                time.sleep(0.02)

    def call(self, path, body=None, method="POST"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        data = json.dumps(body) if isinstance(body, dict) else (body or "")
        c.request(method, path, body=data, headers={"Content-Type": "application/json"})
        r = c.getresponse()
        text = r.read().decode()
        c.close()
        try:
            return r.status, json.loads(text)
        except ValueError:
            return r.status, text

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def offer(name, **more):
    o = dict(OFFER, name=name, cands=["127.0.0.1:%d" % (1000 + len(name))], relay="")
    o.update(more)
    return o


class Paths(unittest.TestCase):
    def setUp(self):
        self.lobby = StandIn("--country", "SE")
        self.assertTrue(self.lobby.port)

    def tearDown(self):
        self.lobby.stop()

    def call(self, path, body=None):
        return self.lobby.call(path, body)

    def host(self, name="HOST", **more):
        status, a = self.call("/v1/host", offer(name, persist=True, **more))
        self.assertEqual(status, 200)
        return a

    def test_each_path_answers_its_statuses_and_keys(self):
        room = self.host()
        self.assertRegex(room["code"], CODE)
        self.assertRegex(room["key"], r"^[0-9a-f]{32}$")
        self.assertRegex(room["token"], r"^[0-9a-f]{16}$")
        self.assertRegex(room["wid"], CODE)
        self.assertTrue(room["persist"])
        own = {"code": room["code"], "key": room["key"]}
        wrong = {"code": room["code"], "key": "00"}
        cases = [
            ("/v1/turn", OFFER, 200, {"country": "SE", "servers": []}),
            ("/v1/reopen", own, 200, None),
            ("/v1/reopen", wrong, 404, {"error": "no_room"}),
            ("/v1/wait", own, 200, {}),
            ("/v1/wait", wrong, 404, {"error": "no_room"}),
            ("/v1/hold", own, 200, {"queue": 0}),
            ("/v1/peek", {"code": room["code"]}, 200, {"state": "open", "watch": False}),
            ("/v1/peek", {"code": "ZZZZZZ"}, 404, {"error": "no_room"}),
            ("/v1/join", offer("G", code="ZZZZZZ"), 404, {"error": "no_room"}),
            ("/v1/join", offer("G", code=room["code"], game="vf4evo"), 403,
             {"error": "game", "host_game": "vf4tuned"}),
            ("/v1/join", offer("G", code=room["code"], version="x-1"), 403,
             {"error": "version", "host_version": "vf4-online-27"}),
            ("/v1/join", offer("G", code=room["code"], content="ff"), 403, {"error": "rom"}),
            ("/v1/random/count", OFFER, 200, {"players": 0}),
            ("/v1/random/wait", {"ticket": "0"}, 404, None),
            ("/v1/random/leave", {"ticket": "0"}, 200, {}),
            ("/v1/host", "not json", 400, {"error": "bad_json"}),
        ]
        for path, body, status, answer in cases:
            with self.subTest(path=path, body=body):
                got_status, got = self.call(path, body)
                self.assertEqual(got_status, status)
                if answer is not None:
                    self.assertEqual(got, answer)
        # A join as the host's game: both sides get the room's token.
        token = self.call("/v1/reopen", own)[1]["token"]
        status, a = self.call("/v1/join", offer("GUEST", code=room["code"], queue=True))
        self.assertEqual(status, 200)
        self.assertEqual(a["as"], "vf4-online-27")
        self.assertEqual(a["name"], "HOST")
        self.assertEqual(a["country"], "SE")
        status, w = self.call("/v1/wait", own)
        self.assertEqual(w["guest"]["name"], "GUEST")
        self.assertEqual(a["token"], token)
        # The owner's key never reaches the request log.
        status, log = self.lobby.call("/_test/log", method="GET")
        for entry in log["requests"]:
            self.assertNotIn(room["key"], json.dumps(entry))

    def test_a_wanted_code_is_kept_for_its_key(self):
        room = self.host(want="ABCDEF")
        self.assertEqual(room["code"], "ABCDEF")
        self.assertNotEqual(self.host("OTHER", want="ABCDEF")["code"], "ABCDEF")
        self.call("/v1/close", {"code": "ABCDEF", "key": room["key"]})
        self.assertNotEqual(self.host("OTHER", want="ABCDEF")["code"], "ABCDEF")
        self.assertEqual(self.host(want="ABCDEF", key=room["key"])["code"], "ABCDEF")

    def test_the_line_gives_its_first_to_the_host_after_the_match(self):
        room = self.host()
        own = {"code": room["code"], "key": room["key"]}
        self.assertEqual(self.call("/v1/join", offer("G1", code=room["code"], queue=True))[0], 200)
        self.assertEqual(self.call("/v1/join", offer("G2", code=room["code"], queue=True)),
                         (409, {"queued": 1, "of": 1}))
        self.assertEqual(self.call("/v1/join", offer("G3", code=room["code"], queue=True)),
                         (409, {"queued": 2, "of": 2}))
        self.assertEqual(self.call("/v1/join", offer("G4", code=room["code"]))[1], {"error": "full"})
        self.assertEqual(self.call("/v1/hold", own), (200, {"queue": 2}))
        self.call("/v1/wait", own)
        self.host(want=room["code"], key=room["key"])
        status, w = self.call("/v1/wait", own)
        self.assertEqual(w["guest"]["name"], "G2")
        status, a = self.call("/v1/join", offer("G2", code=room["code"], queue=True))
        self.assertEqual(status, 200)
        self.assertEqual(self.call("/v1/join", offer("G3", code=room["code"], queue=True)),
                         (409, {"queued": 1, "of": 1}))

    def test_the_pool_pairs_the_longest_wait_first_and_keeps_avoiders_apart(self):
        status, first = self.call("/v1/random", offer("A"))
        self.assertEqual(set(first), {"ticket", "players"})
        self.assertRegex(first["ticket"], r"^[0-9a-f]{16}$")
        status, second = self.call("/v1/random", offer("B", game="vf4evo"))
        self.assertIn("ticket", second)
        status, g = self.call("/v1/random", offer("C"))
        self.assertEqual(g["role"], "guest")
        self.assertEqual(g["name"], "A")
        status, h = self.call("/v1/random/wait", {"ticket": first["ticket"]})
        self.assertEqual(h["role"], "host")
        self.assertEqual((h["code"], h["token"]), (g["code"], g["token"]))
        self.assertEqual(h["name"], "C")
        # A and C again, C avoiding the room they played in: not paired.
        status, a2 = self.call("/v1/random", offer("A"))
        status, c2 = self.call("/v1/random", offer("C", avoid=[g["code"]]))
        self.assertIn("ticket", c2)
        self.assertEqual(self.call("/v1/random/count", OFFER)[1], {"players": 3})
        self.assertEqual(self.call("/v1/random/leave", {"ticket": c2["ticket"]}), (200, {}))
        self.assertEqual(self.call("/v1/random/wait", {"ticket": c2["ticket"]})[0], 404)

    def test_masked_candidates_go_only_to_the_same_source(self):
        masked = "[2001:db8:5646:1:2:3:4:1]:7"
        self.call("/v1/random", offer("A", cands=["127.0.0.1:5", masked]))
        status, g = self.call("/v1/random", offer("C"))
        self.assertEqual(g["cands"], ["127.0.0.1:5", masked])

    def test_expiry_runs_on_the_lobby_clock(self):
        room = self.host()
        status, t = self.call("/v1/random", offer("A"))
        self.lobby.call("/_test/clock", {"advance_ms": 41000})
        self.assertEqual(self.call("/v1/random/wait", {"ticket": t["ticket"]})[0], 404)
        self.assertEqual(self.call("/v1/hold", {"code": room["code"], "key": room["key"]})[0], 200)
        self.lobby.call("/_test/clock", {"advance_ms": 61000})
        self.assertEqual(self.call("/v1/peek", {"code": room["code"]})[0], 404)
        # Its code stays with its key ten minutes, then anyone may have it.
        self.assertNotEqual(self.host("OTHER", want=room["code"])["code"], room["code"])
        self.lobby.call("/_test/clock", {"advance_ms": 601000})
        self.assertEqual(self.host("OTHER", want=room["code"])["code"], room["code"])


class Relay(unittest.TestCase):
    def test_time_limited_credentials(self):
        folder = tempfile.mkdtemp(prefix="qv_v1_turn_")
        secret_file = os.path.join(folder, "secret")
        with open(secret_file, "w") as f:
            f.write("s3cret\n")
        for expired in (False, True):
            extra = ["--turn", "127.0.0.1:3478", "--turn-secret-file", secret_file] + \
                (["--turn-expired"] if expired else [])
            lobby = StandIn(*extra)
            try:
                status, a = lobby.call("/v1/turn", OFFER)
            finally:
                lobby.stop()
            self.assertEqual(status, 200)
            (server,) = a["servers"]
            self.assertEqual((server["host"], server["port"]), ("127.0.0.1", 3478))
            expiry, _, name = server["username"].partition(":")
            self.assertTrue(name)
            left = int(expiry) - time.time()
            self.assertTrue(left < 0 if expired else 3500 < left <= 3600, left)
            digest = hmac.new(b"s3cret", server["username"].encode(), hashlib.sha1).digest()
            self.assertEqual(server["credential"], base64.b64encode(digest).decode())


if __name__ == "__main__":
    unittest.main()
