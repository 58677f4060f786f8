"""The stand-in lobby's Rooms 2: lasting public rooms with a line of members.

The rooms answer under /v2/room/ and on the WebSocket /v2/room/ws; every
change raises the room's seq and pushes the new state to each member's
socket. lobby.py routes requests here and holds the lock while they run.
"""
import json

import rooms2_table


ROOM_LETTERS = "ABCDEFGHJKMNPQRSTUVWXYZ23456789"
PLACE_KEPT_MS = 12 * 3600 * 1000
ROOM2_OPS = ("ready", "away", "join_line", "leave_line", "connecting", "started", "result", "out")


class Room2Member:
    def __init__(self, mid, mkey, name, country):
        self.mid = mid
        self.mkey = mkey
        self.name = name
        self.country = country
        self.ready = True
        self.watcher = False
        self.sockets = []


class Room2:
    def __init__(self, code, owner_key, watch, name, listed, rules, ready_ms, game):
        self.code = code
        self.owner_key = owner_key
        self.watch = watch
        self.name = name
        self.listed = listed
        self.rules = rules
        self.ready_ms = ready_ms
        self.game = game
        self.members = {}      # mid -> Room2Member
        self.line = []         # mids in join order
        self.seq = 0


class Rooms2:
    """The /v2 rooms; every method runs under the lobby's lock."""

    def __init__(self, lobby):
        self.lobby = lobby
        self.reset()

    def reset(self):
        self.rooms = {}        # code -> Room2
        self.v1_codes = set()  # codes of rooms of the older kind
        self.off = False
        self.table_on = getattr(self, "table_on", False)
        self.table_connect_ms = rooms2_table.CONNECT_MS
        self.table_relay_port = 0

    def token(self, n):
        return "".join(self.lobby.random.choice("0123456789abcdef") for _ in range(n))

    def new_code(self):
        while True:
            code = "".join(self.lobby.random.choice(ROOM_LETTERS) for _ in range(6))
            if code not in self.rooms and code not in self.v1_codes:
                return code

    def state_for(self, room, member):
        if rooms2_table.on(self):
            rooms2_table.settle(self, room)  # what time changed comes first
        line = [room.members[m] for m in room.line]
        pos = room.line.index(member.mid) + 1 if member.mid in room.line else -1
        state = {
            "seq": room.seq,
            "room": {"name": room.name, "listed": room.listed, "ready_ms": room.ready_ms,
                     "rules": room.rules, "owner": member.mid == room.line[0] if room.line else False},
            "table": {"a": None, "b": None, "phase": "EMPTY", "n": 0, "streak": 0, "holder": ""},
            "line": [{"name": m.name, "country": m.country, "ready": m.ready} for m in line],
            "watchers": sum(1 for m in room.members.values() if m.watcher),
            "watch": room.watch,
            "you": {"pos": pos, "watcher": member.watcher, "ready": member.ready, "side": ""},
        }
        rooms2_table.state(self, room, member, state)
        return state

    def changed(self, room):
        """A new seq, and the state on every member's socket."""
        room.seq += 1
        sends = []
        for member in room.members.values():
            text = json.dumps({"state": self.state_for(room, member)})
            sends += [(ws, text) for ws in member.sockets]
        return sends

    def member_of(self, args):
        """(room, member, None) or (None, None, (status, answer))."""
        if self.off:
            return None, None, (404, {"error": "off"})
        room = self.rooms.get(str(args.get("code", "")))
        if room is None:
            return None, None, (404, {"error": "no_room"})
        member = room.members.get(str(args.get("mid", "")))
        if member is None:
            # A member the table put out (three missed calls) is told why.
            gone = getattr(room, "removed", {}).get(str(args.get("mid", "")))
            if gone is not None and gone[0] == args.get("mkey"):
                return room, None, (410, {"error": "removed", "why": gone[1]})
        if member is None or member.mkey != args.get("mkey"):
            return room, None, (404, {"error": "not_member"})
        member.seen_ms = self.lobby.clock_ms()
        return room, member, None

    def join(self, room, args):
        # --country names every member's country, as the lobby would from its address.
        options = getattr(self.lobby.v1, "options", None)
        member = Room2Member(self.token(16), self.token(32), clean_name(args.get("name")),
                             getattr(options, "country", "") or "")
        member.seen_ms = self.lobby.clock_ms()
        take_addresses(member, args)
        room.members[member.mid] = member
        room.line.append(member.mid)
        return member

    def answer_member(self, room, member, back):
        return {"code": room.code, "mid": member.mid, "mkey": member.mkey, "wid": room.watch, "back": back,
                "state": self.state_for(room, member)}

    def create(self, args):
        if self.off:
            return 404, {"error": "off"}, []
        rules = args.get("rules") if isinstance(args.get("rules"), dict) else {}
        room = Room2(self.new_code(), self.token(32), self.new_code(), str(args.get("room", "")),
                     args.get("listed") is True, rules, 15000, str(args.get("game", "")))
        self.rooms[room.code] = room
        member = self.join(room, args)
        rooms2_table.created(self, room, member)
        sends = self.changed(room)
        answer = self.answer_member(room, member, False)
        answer["owner_key"] = room.owner_key
        return 200, answer, sends

    def enter(self, args):
        code = str(args.get("code", ""))
        if self.off:
            return 404, {"error": "off"}, []
        # A code of the older kind (a room's or a watch code): the client
        # looks it up with /v1/peek.
        v1 = getattr(self.lobby, "v1", None)
        if code in self.v1_codes or (code not in self.rooms and v1 is not None and v1.knows(code)):
            return 412, {"error": "room_version"}, []
        room = self.rooms.get(code)
        if room is None:
            return 404, {"error": "no_room"}, []
        kept = room.members.get(str(args.get("mid", "")))
        if kept is not None and kept.mkey == args.get("mkey") and \
                self.lobby.clock_ms() - kept.seen_ms < PLACE_KEPT_MS:
            kept.seen_ms = self.lobby.clock_ms()
            take_addresses(kept, args)
            # A seated member back with its place (its program started
            # again): the match it left is void, the pair seated anew.
            rooms2_table.rejoined(self, room, kept)
            sends = self.changed(room)
            return 200, self.answer_member(room, kept, True), sends
        most = room.rules.get("max", 0) if isinstance(room.rules.get("max", 0), int) else 0
        if most and len(room.members) >= most:
            return 409, {"error": "full"}, []
        member = self.join(room, args)
        sends = self.changed(room)
        return 200, self.answer_member(room, member, False), sends

    def op(self, room, member, op, args):
        if op == "ready":
            member.ready = True
        elif op == "away":
            member.ready = False
        elif op == "join_line":
            member.watcher = False
            if member.mid not in room.line:
                room.line.append(member.mid)
        elif op == "leave_line":
            member.watcher = True
            if member.mid in room.line:
                room.line.remove(member.mid)
        elif op not in ROOM2_OPS:
            return None
        rooms2_table.op(self, room, member, op, args)
        return self.changed(room)

    def leave(self, room, member):
        del room.members[member.mid]
        if member.mid in room.line:
            room.line.remove(member.mid)
        rooms2_table.left(self, room, member.mid)
        return self.changed(room) + [(ws, None) for ws in member.sockets]

    def settings(self, args):
        room = self.rooms.get(str(args.get("code", "")))
        if room is None or self.off:
            return 404, {"error": "no_room"}, []
        if args.get("owner_key") != room.owner_key:
            return 403, {"error": "not_owner"}, []
        if isinstance(args.get("rules"), dict):
            room.rules = args["rules"]
        if "room" in args:
            room.name = str(args["room"])
        if "listed" in args:
            room.listed = args["listed"] is True
        if isinstance(args.get("ready_ms"), int):
            room.ready_ms = max(1000, min(120000, args["ready_ms"]))
        return 200, {"ok": True}, self.changed(room)

    def close(self, args):
        room = self.rooms.get(str(args.get("code", "")))
        if room is None:
            return 404, {"error": "no_room"}, []
        if args.get("owner_key") != room.owner_key:
            return 403, {"error": "not_owner"}, []
        del self.rooms[room.code]
        text = json.dumps({"closed": True})
        return 200, {"ok": True}, [(ws, text) for m in room.members.values() for ws in m.sockets]

    def request(self, what, args):
        """(status, answer, socket sends) for POST /v2/room/<what>."""
        if what == "create":
            return self.create(args)
        if what == "enter":
            return self.enter(args)
        if what == "settings":
            return self.settings(args)
        if what == "close":
            return self.close(args)
        room, member, refusal = self.member_of(args)
        if refusal:
            return refusal + ([],)
        if what == "leave":
            return 200, {"ok": True}, self.leave(room, member)
        if what == "poll":
            return 200, {"ok": True, "state": self.state_for(room, member)}, []
        sends = self.op(room, member, what, args)
        if sends is None:
            return 404, {"error": "not_found"}, []
        return 200, {"ok": True, "state": self.state_for(room, member)}, sends

    def socket_text(self, ws, text):
        """A member's text on its socket: the sends it makes."""
        room, member, refusal = self.member_of(ws.room2_args)
        if refusal:
            return [(ws, json.dumps(refusal[1]))]
        try:
            args = json.loads(text)
        except ValueError:
            return []
        op = args.get("op") if isinstance(args, dict) else None
        if op == "poll":
            return [(ws, json.dumps({"state": self.state_for(room, member)}))]
        sends = self.op(room, member, op, args) if isinstance(op, str) else None
        if sends is None:
            return [(ws, json.dumps({"error": "bad_op", "op": op if isinstance(op, str) else ""}))]
        return sends

    def add_socket(self, ws):
        """A member's socket joins it, and brings the room's state at once."""
        room, member, refusal = self.member_of(ws.room2_args)
        if refusal:
            return []
        member.sockets.append(ws)
        return [(ws, json.dumps({"state": self.state_for(room, member)}))]

    def drop_socket(self, ws):
        for room in self.rooms.values():
            for member in room.members.values():
                if ws in member.sockets:
                    member.sockets.remove(ws)

    def listing(self):
        rows = []
        for room in self.rooms.values():
            if not room.listed:
                continue
            table, state, streak = rooms2_table.listed(self, room)
            rows.append({"v": 2, "game": room.game, "state": state, "name": room.name,
                         "room2": {"code": room.code, "watch": room.watch}, "table": table,
                         "line": len(room.line), "streak": streak,
                         "watchers": sum(1 for m in room.members.values() if m.watcher)})
        return rows


ROOMS2_CONTROLS = ("push", "rooms2_off", "v1_room", "rooms2", "table")


def rooms2_control(lobby, what, method, args):
    """The /_test/ controls of the /v2 rooms."""
    rooms2 = lobby.rooms2
    sends = []
    with lobby.lock:
        if what == "push" and method == "POST":
            room = rooms2.rooms.get(str(args.get("code", "")))
            member = room.members.get(str(args.get("mid", ""))) if room else None
            if member is None:
                return 404, {"error": "not_member"}
            text = json.dumps({"state": args["state"]}) if "state" in args else str(args.get("text", ""))
            sends = [(ws, text) for ws in member.sockets]
        elif what == "rooms2_off" and method == "POST":
            rooms2.off = args.get("off", True) is True
        elif what == "table" and method == "POST":
            # The table on; its connecting limit and a relay port for every peer.
            rooms2.table_on = args.get("on", True) is True
            rooms2.table_connect_ms = int(args.get("connect_ms", rooms2_table.CONNECT_MS))
            rooms2.table_relay_port = int(args.get("relay_port", 0))
            rooms2.table_bar_ms = int(args.get("bar_ms", rooms2_table.BAR_MS))
        elif what == "v1_room" and method == "POST":
            rooms2.v1_codes.add(str(args.get("code", "")))
        elif what == "rooms2" and method == "GET":
            return 200, {"rooms": [{"code": r.code, "seq": r.seq, "listed": r.listed, "name": r.name,
                                    "rules": r.rules, "line": [r.members[m].name for m in r.line],
                                    "members": [{"mid": m.mid, "name": m.name, "ready": m.ready,
                                                 "watcher": m.watcher, "sockets": len(m.sockets)}
                                                for m in r.members.values()]}
                                   for r in rooms2.rooms.values()]}
        else:
            return 404, {"error": "not_found"}
    send_all(sends)
    return 200, {"ok": True, "sent": len(sends)}


def take_addresses(member, args):
    cands = args.get("cands")
    if isinstance(cands, list):
        member.cands = [str(c) for c in cands if isinstance(c, str)][:16]
    if isinstance(args.get("relay"), str):
        member.relay = args["relay"]


def clean_name(value):
    text = str(value or "").upper()
    kept = "".join(c for c in text if c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-!?")[:10]
    return kept.strip()


def send_all(sends):
    """Socket texts made under the lock, sent after it; None closes."""
    for ws, text in sends:
        if text is None:
            ws.close(1000)
        else:
            ws.send_text(text)
