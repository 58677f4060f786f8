"""The stand-in's rooms of codes, random pool and relay credentials (/v1).

Where the client leaves the lobby's ways open, the stand-in chooses: codes
of six room-code letters, owner keys of 32 and tokens of 16 hex digits,
all from the seed; a wanted code is honoured when free or presented with
its key; later joiners wait in the room's line and the first is given to
the host once it hosts the room again; in the pool the ticket that waited
longest hosts, and two searchers are not paired when either one's "avoid"
names a room the other was in. A masked candidate goes only to a peer that
reached the stand-in from the same source address (anyone with the
sender's public candidate can decode one). Rooms with no wait, socket or
hold for 60 s are dropped and their codes kept for their keys 10 minutes;
tickets not polled for 40 s end. Times are on the lobby's clock, which the
tests move with /_test/clock.
"""
import base64
import hashlib
import hmac
import json
import threading
import time

CODE_LETTERS = "ABCDEFGHJKMNPQRSTUVWXYZ23456789"
MASK_PREFIX = "[2001:db8:5646:"
ROOM_IDLE_MS = 60000
CODE_KEPT_MS = 600000
TICKET_IDLE_MS = 40000


def is_code(text):
    return isinstance(text, str) and len(text) == 6 and all(c in CODE_LETTERS for c in text)


def text_of(obj, key):
    v = obj.get(key) if isinstance(obj, dict) else None
    return v if isinstance(v, str) else ""


def country_of(text):
    return text if len(text) == 2 and text.isascii() and text.isupper() and text.isalpha() else ""


class Room:
    def __init__(self, code, key, token, offer, source, persist):
        self.code = code
        self.key = key
        self.token = token
        self.offer = offer
        self.source = source
        self.persist = persist
        self.guest = None          # the offer and source of the player given
        self.events = []           # texts for the host: socket or /v1/wait
        self.line = []             # joiners waiting: dicts of offer, source, id, given
        self.random = False
        self.seen_ms = 0.0
        self.listed = False
        self.room_name = ""
        self.wid = ""
        self.wkey = ""


class V1:
    """The /v1 paths; every method runs under lobby.lock."""

    def __init__(self, lobby, options):
        self.lobby = lobby
        self.options = options
        self.cond = threading.Condition(lobby.lock)
        self.rooms = {}        # code -> Room
        self.kept = {}         # code -> (key, until_ms)
        self.tickets = {}      # ticket -> dict
        self.finished = {}     # joiner id -> the answer waiting for it
        self.history = {}      # searcher (name|source) -> rooms it was in
        self.order = 0

    # -- the seeded choices ------------------------------------------------
    def new_code(self):
        while True:
            code = "".join(self.lobby.random.choice(CODE_LETTERS) for _ in range(6))
            if code not in self.rooms and code not in self.kept:
                return code

    def hex_digits(self, n):
        return "".join(self.lobby.random.choice("0123456789abcdef") for _ in range(n))

    # -- expiry ------------------------------------------------------------
    def sweep(self):
        now = self.lobby.clock_ms()
        for code, room in list(self.rooms.items()):
            busy = any(getattr(ws, "room", None) is room and ws.open for ws in self.lobby.sockets)
            if not busy and now - room.seen_ms > ROOM_IDLE_MS:
                self.drop(room)
        for code, (_, until) in list(self.kept.items()):
            if now > until:
                del self.kept[code]
        for t, e in list(self.tickets.items()):
            if now - e["polled_ms"] > TICKET_IDLE_MS:
                del self.tickets[t]

    def drop(self, room):
        self.rooms.pop(room.code, None)
        self.kept[room.code] = (room.key, self.lobby.clock_ms() + CODE_KEPT_MS)
        self.push(room, json.dumps({"error": "no_room"}))

    # -- what a peer is told of the other --------------------------------
    @staticmethod
    def cands_for(offer, from_source, to_source):
        cands = [c for c in offer.get("cands", []) if isinstance(c, str)] \
            if isinstance(offer.get("cands"), list) else []
        if from_source != to_source:
            cands = [c for c in cands if not c.startswith(MASK_PREFIX)]
        return cands

    def peer_view(self, offer, from_source, to_source, version):
        return {"name": text_of(offer, "name"),
                "country": self.options.country,
                "as": version,
                "cands": self.cands_for(offer, from_source, to_source),
                "relay": text_of(offer, "relay")}

    def push(self, room, text):
        room.events.append(text)
        sockets = [ws for ws in self.lobby.sockets if getattr(ws, "room", None) is room and ws.open]
        if sockets:
            events, room.events = room.events, []
            for ws in sockets:
                for e in events:
                    ws.send_text(e)
        self.cond.notify_all()

    def give_guest(self, room, offer, source):
        room.guest = {"offer": offer, "source": source}
        guest = self.peer_view(offer, source, room.source, text_of(room.offer, "version"))
        self.push(room, json.dumps({"guest": guest}))
        answer = self.peer_view(room.offer, room.source, source, text_of(room.offer, "version"))
        answer["token"] = room.token
        answer["code"] = room.code
        if room.wid:
            answer["wid"] = room.wid
        return answer

    def room_answer(self, room):
        a = {"code": room.code, "key": room.key, "token": room.token, "wid": room.wid, "wkey": room.wkey}
        if room.persist:
            a["persist"] = True
        if room.listed:
            a["listed_as"] = {"room": room.room_name, "name": text_of(room.offer, "name")}
        return a

    def owned(self, args):
        room = self.rooms.get(text_of(args, "code"))
        if room is None or text_of(args, "key") != room.key:
            return None
        room.seen_ms = self.lobby.clock_ms()
        return room

    # -- the paths ---------------------------------------------------------
    def turn(self, args, source):
        servers = []
        o = self.options
        if o.turn and o.turn_secret_file:
            try:
                with open(o.turn_secret_file) as f:
                    secret = f.read().strip()
            except OSError:
                secret = ""
            if secret:
                host, _, port = o.turn.rpartition(":")
                expiry = int(time.time()) + (-60 if o.turn_expired else 3600)
                user = f"{expiry}:quorvane"
                digest = hmac.new(secret.encode(), user.encode(), hashlib.sha1).digest()
                servers.append({"host": host, "port": int(port), "username": user,
                                "credential": base64.b64encode(digest).decode()})
        return 200, {"country": o.country, "servers": servers}

    def host(self, args, source):
        want = text_of(args, "want")
        key = text_of(args, "key")
        room = self.rooms.get(want) if is_code(want) else None
        now = self.lobby.clock_ms()
        if room is not None and key == room.key:
            # The same host again: the room is renewed, the first in line given.
            room.offer, room.source, room.guest = args, source, None
            room.events = []
            room.seen_ms = now
            room.persist = args.get("persist") is True
            room.token = self.hex_digits(16)
            # Sockets of the room's last round hear nothing of the new one.
            for ws in self.lobby.sockets:
                if getattr(ws, "room", None) is room:
                    ws.room = None
            answer = self.room_answer(room)
            if room.line:
                first = room.line.pop(0)
                first["given"] = self.give_guest(room, first["offer"], first["source"])
                self.finished[first["id"]] = first
            return 200, answer
        code = None
        if is_code(want) and room is None:
            kept = self.kept.get(want)
            if kept is None or kept[0] == key:
                code = want
        if code is None:
            code = self.new_code()
        self.kept.pop(code, None)
        room = Room(code, self.hex_digits(32), self.hex_digits(16), args, source,
                    args.get("persist") is True)
        room.seen_ms = now
        room.listed = args.get("listed") is True
        room.room_name = text_of(args, "room")
        room.wid = self.new_code()
        room.wkey = self.hex_digits(32)
        self.lobby.watch.add(room.wid, room.wkey)
        self.rooms[code] = room
        return 200, self.room_answer(room)

    def reopen(self, args, source):
        room = self.owned(args)
        if room is None:
            return 404, {"error": "no_room"}
        room.guest = None
        room.token = self.hex_digits(16)
        return 200, self.room_answer(room)

    def join(self, args, source):
        room = self.rooms.get(text_of(args, "code"))
        if room is None:
            return 404, {"error": "no_room"}
        for key, error, extra in (("game", "game", "host_game"), ("version", "version", "host_version"),
                                  ("content", "rom", None)):
            if text_of(args, key) != text_of(room.offer, key):
                body = {"error": error}
                if extra:
                    body[extra] = text_of(room.offer, key)
                return 403, body
        me = text_of(args, "name") + "|" + json.dumps(args.get("cands")) + "|" + source
        done = self.finished.pop(me, None)
        if done is not None:
            return 200, done["given"]
        if room.guest is None and not room.line:
            return 200, self.give_guest(room, args, source)
        if not args.get("queue"):
            return 409, {"error": "full"}
        ids = [e["id"] for e in room.line]
        if me not in ids:
            room.line.append({"id": me, "offer": args, "source": source})
            ids.append(me)
        return 409, {"queued": ids.index(me) + 1, "of": len(ids)}

    def wait(self, args, source):
        room = self.owned(args)
        if room is None:
            return 404, {"error": "no_room"}
        until = time.monotonic() + self.options.hold_ms / 1000.0
        while not room.events and self.rooms.get(room.code) is room:
            left = until - time.monotonic()
            if left <= 0:
                break
            self.cond.wait(left)
        room.seen_ms = self.lobby.clock_ms()
        if self.rooms.get(room.code) is not room:
            return 404, {"error": "no_room"}
        if room.events:
            return 200, json.loads(room.events.pop(0))
        return 200, {}

    def players(self):
        return len(self.tickets)

    def random(self, args, source):
        now = self.lobby.clock_ms()
        self.order += 1
        avoid = args.get("avoid")
        me = {"ticket": self.hex_digits(16), "offer": args, "source": source, "order": self.order,
              "polled_ms": now,
              "avoid": set(c for c in avoid if isinstance(c, str)) if isinstance(avoid, list) else set(),
              "rooms": set(self.history.get(text_of(args, "name") + "|" + source, set())), "result": None}
        for other in sorted(self.tickets.values(), key=lambda e: e["order"]):
            if other["result"] is not None:
                continue
            if any(text_of(other["offer"], k) != text_of(args, k) for k in ("game", "version", "content")):
                continue
            if me["avoid"] & other["rooms"] or other["avoid"] & me["rooms"]:
                continue
            return 200, self.pair(other, me)
        self.tickets[me["ticket"]] = me
        return 200, {"ticket": me["ticket"], "players": self.players()}

    def pair(self, host, guest):
        """The ticket that waited longest hosts the match's room."""
        code = self.new_code()
        room = Room(code, self.hex_digits(32), self.hex_digits(16), host["offer"], host["source"], False)
        room.random = True
        room.seen_ms = self.lobby.clock_ms()
        room.wid = self.new_code()
        room.wkey = self.hex_digits(32)
        self.lobby.watch.add(room.wid, room.wkey)
        self.rooms[code] = room
        version = text_of(host["offer"], "version")
        host["result"] = {"role": "host", "code": code, "key": room.key, "token": room.token,
                          "name": text_of(guest["offer"], "name"), "country": self.options.country,
                          "as": version, "wid": room.wid, "wkey": room.wkey}
        self.history_add(host, code)
        self.history_add(guest, code)
        given = self.give_guest(room, guest["offer"], guest["source"])
        given["role"] = "guest"
        self.cond.notify_all()
        return given

    def history_add(self, entry, code):
        entry["rooms"].add(code)
        key = text_of(entry["offer"], "name") + "|" + entry["source"]
        self.history.setdefault(key, set()).add(code)

    def random_wait(self, args, source):
        t = self.tickets.get(text_of(args, "ticket"))
        if t is None:
            return 404, {"error": "no_ticket"}
        t["polled_ms"] = self.lobby.clock_ms()
        until = time.monotonic() + self.options.hold_ms / 1000.0
        while t["result"] is None and self.tickets.get(t["ticket"]) is t:
            left = until - time.monotonic()
            if left <= 0:
                break
            self.cond.wait(left)
        if self.tickets.get(t["ticket"]) is not t:
            return 404, {"error": "no_ticket"}
        if t["result"] is not None:
            del self.tickets[t["ticket"]]
            return 200, t["result"]
        t["polled_ms"] = self.lobby.clock_ms()
        return 200, {"ticket": t["ticket"], "players": self.players()}

    def random_leave(self, args, source):
        self.tickets.pop(text_of(args, "ticket"), None)
        self.cond.notify_all()
        return 200, {}

    def random_count(self, args, source):
        return 200, {"players": self.players()}

    def hold(self, args, source):
        room = self.owned(args)
        if room is None:
            return 404, {"error": "no_room"}
        return 200, {"queue": len(room.line)}

    def close(self, args, source):
        room = self.owned(args)
        if room is None:
            return 404, {"error": "no_room"}
        self.drop(room)
        return 200, {}

    def peek(self, args, source):
        code = text_of(args, "code")
        room = self.rooms.get(code)
        if room is None:
            # A watch code (a room's, a quick match's, a table's): a match to
            # watch once its publication has begun.
            watched = self.lobby.watch.codes.get(code)
            if watched is None:
                return 404, {"error": "no_room"}
            return 200, {"state": "playing" if watched.current is not None else "open", "watch": True}
        return 200, {"state": "playing" if room.guest is not None else "open", "watch": False}

    def knows(self, code):
        """Whether the code is a room's or a watch code of this side."""
        return code in self.rooms or code in self.lobby.watch.codes

    def online_rooms(self):
        rows = []
        for room in self.rooms.values():
            if room.random or not room.listed:
                continue
            row = {"game": text_of(room.offer, "game"), "code": room.code, "watch": room.wid,
                   "name": room.room_name,
                   "state": "playing" if room.guest is not None else "open",
                   "queue": len(room.line),
                   "p1": {"name": text_of(room.offer, "name"), "country": self.options.country}}
            if room.guest is not None:
                row["p2"] = {"name": text_of(room.guest["offer"], "name"), "country": self.options.country}
            rows.append(row)
        return rows

    def state(self):
        return {code: {"open": room.guest is None, "line": len(room.line), "random": room.random}
                for code, room in self.rooms.items()}

    PATHS = {"/v1/turn": "turn", "/v1/host": "host", "/v1/reopen": "reopen", "/v1/join": "join",
             "/v1/wait": "wait", "/v1/random": "random", "/v1/random/wait": "random_wait",
             "/v1/random/leave": "random_leave", "/v1/random/count": "random_count",
             "/v1/hold": "hold", "/v1/close": "close", "/v1/peek": "peek"}

    def handle(self, path, body, source):
        """(status, answer) for a POST of /v1, or None when the path isn't one."""
        name = self.PATHS.get(path)
        if name is None:
            return None
        try:
            args = json.loads(body) if body else {}
        except ValueError:
            return 400, {"error": "bad_json"}
        if not isinstance(args, dict):
            return 400, {"error": "bad_json"}
        with self.lobby.lock:
            self.sweep()
            return getattr(self, name)(args, source)

    def socket_room(self, query):
        """The room a /v1/room/ws?code=&key= names, or None."""
        args = {}
        for part in query.split("&"):
            k, _, v = part.partition("=")
            args[k] = v
        with self.lobby.lock:
            self.sweep()
            return self.owned(args)

    def socket_opened(self, ws, room):
        with self.lobby.lock:
            events, room.events = room.events, []
        for e in events:
            ws.send_text(e)

    def reset(self):
        self.rooms.clear()
        self.kept.clear()
        self.tickets.clear()
        self.finished.clear()
        self.history.clear()
        self.cond.notify_all()


def add_options(p):
    p.add_argument("--country", default="", help="the country /v1/turn and every Rooms 2 member name")
    p.add_argument("--turn", default="", help="a relay 127.0.0.1:PORT that /v1/turn names")
    p.add_argument("--turn-secret-file", default="", help="its shared secret, for time-limited credentials")
    p.add_argument("--turn-expired", action="store_true", help="credentials that have run out already")
