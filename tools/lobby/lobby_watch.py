"""The lobby stand-in's watch paths: publications pushed by a match's host
(HTTPS or its feed WebSocket), and the start, frames, live stream and watch
WebSocket that watchers read.

Records are the binary watch records ("VFW1" header: magic, type, version,
64-bit id, little-endian). Per publication the stand-in keeps the start
record, at most 500,000 frames of word pairs, the hashes, the score, the
flags and whether the final push came. Watch codes are made known with
register() (rooms hand them out; tests use /_test/watch_code). Answers to
pushes can be scripted (/_test/watch_script): a quota's "off", a refusal.

Snapshots for late watchers: the host posts a snapshot record in parts
(/v1/watch/snap with k=), put together per frame; a watcher asks for one
(GET /v1/watch/snap) and, when it has a match past SNAP_AFTER frames and no
snapshot, the stand-in asks the host for one ("snap" in its next push
answer) and answers "pending"; with f= the whole record. /_test/watch_snap
makes a code's start records say "snap" (the host never offers them).
"""
import json
import struct
import threading
import time

MAGIC = 0x31574656
MAX_FRAMES = 500000
MAX_SEND = 2048          # frames per lobby frames record
SEEN_FOR_MS = 30000      # a watcher counts while seen this recently
EVERY_IDLE_MS = 2000
EVERY_WATCHED_MS = 200
KEEP_ALIVE_S = 5.0       # an empty entry on an idle live stream
HASH_LAG = 600           # frames before `from` whose hashes a lobby frames record carries
SNAP_AFTER = 600         # the newest frame past which a snapshot is asked for
MAX_SNAP_PART = 32768
MAX_SNAP_PARTS = 1024


def header(data, want_type):
    """The id of a record of that type, or None."""
    if len(data) < 14:
        return None
    magic, kind, version, lo, hi = struct.unpack_from("<IBBII", data, 0)
    if magic != MAGIC or kind != want_type or version != 1:
        return None
    return lo | hi << 32


def read_push(data):
    """A frames record (type 2) as (id, first, pairs, hashes, score, flags), or None."""
    pid = header(data, 2)
    if pid is None or len(data) < 22:
        return None
    first, count = struct.unpack_from("<II", data, 14)
    at = 22
    if count > 4096 or len(data) < at + 4 * count + 2:
        return None
    words = struct.unpack_from("<%dH" % (2 * count), data, at)
    pairs = [(words[2 * i], words[2 * i + 1]) for i in range(count)]
    at += 4 * count
    (n,) = struct.unpack_from("<H", data, at)
    at += 2
    if n > 1000 or len(data) < at + 12 * n + 5:
        return None
    hashes = {}
    for i in range(n):
        frame, lo, hi = struct.unpack_from("<III", data, at + 12 * i)
        hashes[frame] = lo | hi << 32
    at += 12 * n
    score = bytes(data[at:at + 4])
    flags = data[at + 4]
    return pid, first, pairs, hashes, score, flags


class Publication:
    def __init__(self, pid, start):
        self.id = pid
        self.start = bytes(start)
        self.pairs = []
        self.hashes = {}
        self.score = bytes(4)
        self.flags = 0
        self.final = False
        self.snap = None         # (frame, record) once whole
        self.snap_parts = {}     # frame -> (count, {index: bytes})
        self.snap_asked = False  # the host was asked and hasn't sent it whole
        self.snap_tell = False   # "snap" goes in the next push answer


class Code:
    def __init__(self, key):
        self.key = key
        self.current = None      # the publication watchers are sent to
        self.previous = None     # the one before, still served to its watchers
        self.seen = {}           # watcher id -> last seen (ms)
        self.feeds = []          # the host's feed sockets
        self.offer_snap = False  # start records served with "snap": 1


class Watch:
    """The watch state of the stand-in; lock is the lobby's."""

    def __init__(self, lock, clock_ms):
        self.lock = lock
        self.clock_ms = clock_ms
        self.changed = threading.Condition(lock)
        self.reset()

    def reset(self):
        self.codes = {}
        self.scripts = []        # answers that replace the next pushes' answers

    def register(self, code, key):
        with self.lock:
            self.add(code, key)

    def add(self, code, key):
        """Makes a room's watch code known; the caller holds the lock."""
        self.codes.setdefault(code, Code(key)).key = key

    # Everything below runs under the lock.

    def see(self, c, watcher):
        """Notes a watcher; the first one wakes the host's feed to the fast pace."""
        if not watcher:
            return
        first = self.watchers(c) == 0
        c.seen[watcher] = self.clock_ms()
        if first:
            for ws in list(c.feeds):
                ws.send_text(json.dumps({"wake": True, "every": EVERY_WATCHED_MS}))

    def watchers(self, c):
        now = self.clock_ms()
        for s in [s for s, t in c.seen.items() if now - t > SEEN_FOR_MS]:
            del c.seen[s]
        return len(c.seen)

    def every(self, c):
        return EVERY_WATCHED_MS if self.watchers(c) else EVERY_IDLE_MS

    def publication(self, c, match):
        for p in (c.current, c.previous):
            if p is not None and "%016x" % p.id == match:
                return p
        return None

    def lobby_frames(self, c, p, first):
        """The lobby frames record from first, and whether it was the last."""
        first = max(0, min(first, len(p.pairs)))
        pairs = p.pairs[first:first + MAX_SEND]
        end = first + len(pairs)
        last = p.final and end >= len(p.pairs)
        # A frame's hash comes some frames after the frame itself (the players
        # hash over several frames): the hashes of the frames just before
        # `first` go too, so a watcher at the edge still gets them.
        hashes = sorted((f, h) for f, h in p.hashes.items() if first - HASH_LAG <= f <= end)
        out = bytearray(struct.pack("<IBBII", MAGIC, 4, 1, p.id & 0xFFFFFFFF, p.id >> 32))
        out += struct.pack("<BII", 2 if last else 1, len(p.pairs), self.watchers(c))
        out += p.score + bytes([p.flags]) + bytes(4)
        out += struct.pack("<II", first, len(pairs))
        for a, b in pairs:
            out += struct.pack("<HH", a, b)
        out += struct.pack("<H", len(hashes))
        for f, h in hashes:
            out += struct.pack("<III", f, h & 0xFFFFFFFF, h >> 32)
        return bytes(out), last

    def take_record(self, c, is_start, body):
        """(status, answer) for a pushed record; under the lock."""
        status, answer = self.take_record_plain(c, is_start, body)
        p = c.current
        if status == 200 and isinstance(answer, dict) and p is not None and p.snap_tell:
            p.snap_tell = False
            answer["snap"] = True
        return status, answer

    def start_served(self, c, p):
        """The start record as watchers get it: with "snap" when the test says."""
        data = p.start
        if not c.offer_snap or len(data) < 16:
            return data
        (n,) = struct.unpack_from("<H", data, 14)
        text = data[16:16 + n]
        if b'"snap"' in text or not text.endswith(b"}"):
            return data
        text = text[:-1] + b',"snap":1}'
        return data[:14] + struct.pack("<H", len(text)) + text + data[16 + n:]

    def take_snap_part(self, p, query, body):
        try:
            frame, index, count = int(query.get("f", "")), int(query.get("i", "")), int(query.get("n", ""))
        except ValueError:
            return 400, {"error": "bad_part"}
        if not 0 <= index < count <= MAX_SNAP_PARTS or len(body) > MAX_SNAP_PART:
            return 400, {"error": "bad_part"}
        have = p.snap_parts.get(frame)
        if have is None or have[0] != count:
            have = p.snap_parts[frame] = (count, {})
        have[1][index] = bytes(body)
        if len(have[1]) == count:
            p.snap = (frame, b"".join(have[1][i] for i in range(count)))
            p.snap_parts.clear()
            p.snap_asked = False
        return 200, {"ok": True}

    def snap_answer(self, p, query):
        if "f" in query:
            return (200, p.snap[1]) if p.snap is not None else (404, {"error": "no_snapshot"})
        if p.snap is not None:
            return 200, {"frame": p.snap[0], "pending": False}
        newest = len(p.pairs)
        if not p.snap_asked and not p.snap_parts and newest > SNAP_AFTER:
            p.snap_asked = p.snap_tell = True
        if p.snap_asked or p.snap_parts:
            return 200, {"frame": newest, "pending": True}
        return 404, {"error": "no_snapshot"}

    def take_record_plain(self, c, is_start, body):
        if self.scripts:
            answer = self.scripts.pop(0)
            return answer.get("status", 200), answer.get("body", {})
        if is_start:
            pid = header(body, 1)
            if pid is None or pid == 0:
                return 400, {"ok": False, "error": "bad_record"}
            if c.current is None or c.current.id != pid:
                c.previous, c.current = c.current, Publication(pid, body)
                self.changed.notify_all()
            return 200, {"ok": True, "has": len(c.current.pairs), "watchers": self.watchers(c),
                         "every": self.every(c)}
        push = read_push(body)
        if push is None:
            return 400, {"error": "bad_record"}
        pid, first, pairs, hashes, score, flags = push
        p = c.current
        if p is None or p.id != pid:
            return 200, {"has": -1, "watchers": self.watchers(c), "every": self.every(c)}
        have = len(p.pairs)
        if first <= have < first + len(pairs):
            p.pairs.extend(pairs[have - first:MAX_FRAMES - first])
        for f, h in hashes.items():
            if f <= MAX_FRAMES:
                p.hashes[f] = h
        p.score, p.flags = score, flags
        p.final = p.final or bool(flags & 1)
        self.changed.notify_all()
        return 200, {"has": len(p.pairs), "watchers": self.watchers(c), "every": self.every(c)}

    def handle(self, method, route, query, body):
        """(status, answer) for a watch path, or None when it isn't one. An
        answer of bytes goes as it is; a generator is a live stream."""
        code = query.get("w", "")
        with self.lock:
            c = self.codes.get(code)
            if method == "POST" and route in ("/v1/watch/start", "/v1/watch/push"):
                if c is None or query.get("k", "") != c.key:
                    return 404, {"error": "bad"}
                return self.take_record(c, route == "/v1/watch/start", bytes(body))
            if method == "POST" and route == "/v1/watch/snap":
                if c is None or query.get("k", "") != c.key:
                    return 404, {"error": "bad"}
                p = self.publication(c, query.get("m", ""))
                if p is None:
                    return 404, {"error": "no_match"}
                return self.take_snap_part(p, query, body)
            if c is None:
                return (404, {"error": "not_found"}) if route.startswith("/v1/watch/") else None
            if method == "GET" and route == "/v1/watch/count":
                return 200, {"watchers": self.watchers(c)}
            if method == "POST" and route == "/v1/watch/seen":
                self.see(c, query.get("s"))
                answer = {"live": True, "poll_ms": 1000, "watchers": self.watchers(c), "random": False}
                if c.current is not None:
                    answer["match"] = "%016x" % c.current.id
                return 200, answer
            if method == "GET" and route in ("/v1/watch/start", "/v1/watch/frames", "/v1/watch/live",
                                             "/v1/watch/snap"):
                p = self.publication(c, query.get("m", ""))
                if p is None:
                    return 404, {"error": "no_match"}
                if route == "/v1/watch/snap":
                    return self.snap_answer(p, query)
                if route == "/v1/watch/start":
                    return 200, self.start_served(c, p)
                try:
                    first = int(query.get("from", "0"))
                except ValueError:
                    return 400, {"error": "bad_from"}
                if route == "/v1/watch/frames":
                    return 200, self.lobby_frames(c, p, first)[0]
                self.see(c, query.get("s"))
                return 200, self.live(c, p, first, query.get("s"))
        return None

    def live(self, c, p, first, watcher):
        """The live stream's pieces: each lobby frames record after its u32
        length, an empty entry while idle, to the match's last frame."""
        sent_at = time.monotonic()
        while True:
            with self.lock:
                while (first >= len(p.pairs) and not p.final and c.current is p and
                       time.monotonic() - sent_at < KEEP_ALIVE_S):
                    self.changed.wait(0.2)
                self.see(c, watcher)
                if first < len(p.pairs) or p.final:
                    record, last = self.lobby_frames(c, p, first)
                else:
                    record, last = b"", c.current is not p
            count = struct.unpack_from("<I", record, 36)[0] if record else 0
            first = first if not record else struct.unpack_from("<I", record, 32)[0] + count
            yield struct.pack("<I", len(record)) + record
            sent_at = time.monotonic()
            if last:
                return


    # The WebSockets: the host's feed and the watchers' frames.

    def watched_socket(self, route, query):
        """(code, publication) the socket is for, or None; under the lock."""
        c = self.codes.get(query.get("w", ""))
        if c is None:
            return None
        if route == "/v1/watch/feed":
            return (c, None) if query.get("k", "") == c.key else None
        if route == "/v1/watch/ws":
            p = self.publication(c, query.get("m", ""))
            return (c, p) if p is not None else None
        return None

    def upgrade_refusal(self, route, query):
        """The status that refuses an upgrade of a watch path, or None."""
        if route not in ("/v1/watch/feed", "/v1/watch/ws"):
            return None
        with self.lock:
            return None if self.watched_socket(route, query) else 404

    def socket_opened(self, ws, route, query):
        with self.lock:
            found = self.watched_socket(route, query)
        if found is None:
            return
        c, p = found
        if route == "/v1/watch/feed":
            def take(data):
                kind = data[4] if len(data) > 4 else 0
                with self.lock:
                    status, answer = self.take_record(c, kind == 1, bytes(data))
                ws.send_text(json.dumps(answer))
            with self.lock:
                c.feeds.append(ws)
            ws.on_binary = take
            return
        try:
            first = int(query.get("from", "0"))
        except ValueError:
            first = 0
        watcher = query.get("s")

        def push():
            for piece in self.live(c, p, first, watcher):
                if not ws.open:
                    return
                if len(piece) > 4:
                    ws.send_frame(0x2, piece[4:])
            ws.close(1000)
        threading.Thread(target=push, daemon=True).start()

    def control(self, method, what, args):
        """The /_test/ paths of watching, or None."""
        if what == "watch_code" and method == "POST":
            self.register(str(args.get("code", "")), str(args.get("key", "")))
            return 200, {"ok": True}
        if what == "watch_snap" and method == "POST":
            with self.lock:
                c = self.codes.get(str(args.get("code", "")))
                if c is None:
                    return 404, {"error": "not_found"}
                c.offer_snap = bool(args.get("offer", True))
            return 200, {"ok": True}
        if what == "watch_snap_put" and method == "POST":
            # A snapshot record as a test wrote it, hex in "record".
            with self.lock:
                c = self.codes.get(str(args.get("code", "")))
                if c is None or c.current is None:
                    return 404, {"error": "not_found"}
                c.current.snap = (int(args.get("frame", 0)), bytes.fromhex(str(args.get("record", ""))))
            return 200, {"ok": True}
        if what == "watch_snap_state" and method == "GET":
            with self.lock:
                out = {}
                for code, c in self.codes.items():
                    p = c.current
                    out[code] = {"snap_frame": p.snap[0] if p and p.snap else -1,
                                 "snap_bytes": len(p.snap[1]) if p and p.snap else 0,
                                 "asked": bool(p and p.snap_asked),
                                 "parts": sum(len(v[1]) for v in p.snap_parts.values()) if p else 0}
            return 200, {"codes": out}
        if what == "watch_script" and method == "POST":
            with self.lock:
                self.scripts.append({"status": int(args.get("status", 200)), "body": args.get("body", {})})
            return 200, {"ok": True}
        if what == "watch_state" and method == "GET":
            with self.lock:
                codes = {}
                for code, c in self.codes.items():
                    p = c.current
                    codes[code] = {"watchers": self.watchers(c), "feeds": len([w for w in c.feeds if w.open]),
                                   "match": "%016x" % p.id if p else "",
                                   "frames": len(p.pairs) if p else 0,
                                   "hashes": len(p.hashes) if p else 0,
                                   "final": bool(p and p.final)}
            return 200, {"codes": codes}
        return None
