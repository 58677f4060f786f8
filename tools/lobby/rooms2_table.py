"""The stand-in's table of a /v2 room: two seats, the call of the line's first
READY member, the match's phases and its result.

Off until the /_test/table control turns it on (then a creator sits on side a
at once). Every function runs under the lobby's lock; rooms2.py calls them.
The table's match is published under the room's watch code with the seat's
watch key. A pair that couldn't connect twice in a row is kept apart for
BAR_MS: the one in the line is passed over while the other sits (`you.bar`).
"""

import json

import lobby_watch

CONNECT_MS = 60000
BAR_MS = 180000


class Table:
    def __init__(self):
        self.seats = {"a": None, "b": None}   # side -> mid
        self.phase = "EMPTY"
        self.n = 0
        self.streak = 0
        self.holder = ""
        self.token = ""
        self.wkey = ""
        self.hc = False
        self.said = set()        # sides that said "connecting"
        self.started = set()
        self.results = {}        # side -> winner
        self.outs = set()
        self.call = None         # (mid, deadline ms)
        self.since = 0
        self.last = None
        self.pair_fails = {}     # frozenset of mids -> failures in a row
        self.misses = {}         # mid -> missed calls
        self.bars = {}           # frozenset of mids -> kept apart until (ms)
        self.version = 0         # raised by every change that time makes
        self.told = 0            # the version the members were last sent
        self.replayed = ""       # the token a "disconnect" already replayed


def on(rooms2):
    return getattr(rooms2, "table_on", False)


def table_of(room):
    if not hasattr(room, "table"):
        room.table = Table()
    return room.table


def side_of(table, mid):
    for side, seated in table.seats.items():
        if seated == mid:
            return side
    return ""


def watch_key(rooms2, room, key):
    """The room's watch code takes this key: only the seat's host publishes."""
    codes = rooms2.lobby.watch.codes
    codes.setdefault(room.watch, lobby_watch.Code(key)).key = key


def barred(rooms2, t, mid, now):
    """The seated member this one is kept apart from, and for how long."""
    for side in ("a", "b"):
        seated = t.seats[side]
        until = t.bars.get(frozenset((mid, seated)), 0) if seated else 0
        if until > now:
            return seated, until - now
    return None, 0


def created(rooms2, room, member):
    if not on(rooms2):
        return
    watch_key(rooms2, room, rooms2.token(32))
    t = table_of(room)
    t.seats["a"] = member.mid
    room.line.remove(member.mid)
    t.phase = "READY"
    settle(rooms2, room)


def back_to_line(room, mid):
    if mid in room.members and mid not in room.line:
        room.line.append(mid)


def new_match(rooms2, t, phase):
    t.n += 1
    t.phase = phase
    t.said, t.started, t.results, t.outs = set(), set(), {}, set()
    t.hc = False
    t.since = rooms2.lobby.clock_ms()


def settle(rooms2, room):
    """Calls the next member, seats pairs, ends connections past their limit."""
    t = table_of(room)
    now = rooms2.lobby.clock_ms()
    limit = getattr(rooms2, "table_connect_ms", CONNECT_MS)
    if t.phase == "CONNECTING" and now - t.since >= limit:
        pair = frozenset(m for m in t.seats.values() if m)
        fails = t.pair_fails.get(pair, 0) + 1
        t.pair_fails[pair] = fails
        t.last = {"n": t.n, "result": "void", "why": "connect", "twice": fails >= 2}
        if fails >= 2:
            t.bars[pair] = now + getattr(rooms2, "table_bar_ms", BAR_MS)
        t.version += 1
        # Whoever never said "connecting" is AWAY: its program is not there.
        for side in ("a", "b"):
            mid = t.seats[side]
            t.seats[side] = None
            if mid in room.members:
                if side not in t.said:
                    room.members[mid].ready = False
                back_to_line(room, mid)
        t.phase = "EMPTY"
        t.token = ""
    if t.call is not None:
        mid, deadline = t.call
        if mid not in room.members or mid not in room.line:
            t.call = None
        elif now >= deadline:
            t.call = None
            missed = t.misses.get(mid, 0) + 1
            t.misses[mid] = missed
            member = room.members[mid]
            member.ready = False
            t.version += 1
            if missed >= 3:
                room.line.remove(mid)
                del room.members[mid]
                member.removed = "ready"
                # Its requests are answered 410 from now on; its socket is told.
                if not hasattr(room, "removed"):
                    room.removed = {}
                room.removed[mid] = (member.mkey, "ready")
                sends = rooms2.__dict__.setdefault("table_sends", [])
                sends += [(ws, json.dumps({"removed": "ready"})) for ws in member.sockets]
                sends += [(ws, None) for ws in member.sockets]
    free = [s for s in ("a", "b") if t.seats[s] is None]
    if free and t.call is None:
        for mid in room.line:
            if room.members[mid].ready and barred(rooms2, t, mid, now)[0] is None:
                t.call = (mid, now + room.ready_ms)
                t.version += 1
                break
    if t.seats["a"] or t.seats["b"]:
        if t.phase in ("EMPTY", "DECIDED") or (free and t.phase != "READY"):
            t.phase = "READY"


def seat(rooms2, room, member):
    t = table_of(room)
    free = [s for s in ("a", "b") if t.seats[s] is None]
    if not free:
        return
    t.call = None
    t.misses.pop(member.mid, None)
    t.seats[free[0]] = member.mid
    if member.mid in room.line:
        room.line.remove(member.mid)
    if t.seats["a"] and t.seats["b"]:
        t.token = rooms2.token(16)
        t.wkey = rooms2.token(32)
        watch_key(rooms2, room, t.wkey)
        new_match(rooms2, t, "CONNECTING")


def decide(rooms2, room, winner):
    t = table_of(room)
    t.last = {"n": t.n, "result": winner, "winner": winner if winner in ("a", "b") else ""}
    if winner not in ("a", "b"):
        new_match(rooms2, t, "PLAYING")
        return
    t.streak = t.streak + 1 if t.holder == winner else 1
    t.holder = winner
    loser = "b" if winner == "a" else "a"
    back_to_line(room, t.seats[loser])
    t.seats[loser] = None
    t.token = ""
    t.phase = "DECIDED"
    t.match_done = {"n": t.n, "streak": t.streak, "holder": room.members[t.seats[winner]].name}
    settle(rooms2, room)


def new_seat(rooms2, room, t):
    """The seated pair under a new token, the next match, connecting."""
    t.token = rooms2.token(16)
    t.wkey = rooms2.token(32)
    watch_key(rooms2, room, t.wkey)
    new_match(rooms2, t, "CONNECTING")


def rejoined(rooms2, room, member):
    """A seated member entered again with its kept place: its match is void
    (why "rejoin") and the pair is seated again for the next match."""
    if not on(rooms2):
        return
    t = table_of(room)
    if not side_of(t, member.mid) or not (t.seats["a"] and t.seats["b"]):
        return
    if t.phase not in ("CONNECTING", "PLAYING"):
        return
    t.last = {"n": t.n, "result": "void", "why": "rejoin"}
    new_seat(rooms2, room, t)


def listed(rooms2, room):
    """The room list's table (the seated names), state and holder's streak."""
    if not on(rooms2):
        return [], "open", 0
    t = table_of(room)
    table = []
    for side in ("a", "b"):
        m = room.members.get(t.seats[side]) if t.seats[side] else None
        if m is not None:
            table.append({"name": m.name, "country": m.country})
    playing = t.phase == "PLAYING" and len(table) == 2
    return table, "playing" if playing else "open", t.streak


def op(rooms2, room, member, what, args):
    """A member's table operation; False when it is not one."""
    if not on(rooms2):
        return what in ("connecting", "started", "result", "out")
    t = table_of(room)
    side = side_of(t, member.mid)
    n = args.get("n") if isinstance(args.get("n"), int) else -1
    if what == "ready":
        if t.call is not None and t.call[0] == member.mid:
            seat(rooms2, room, member)
    elif what == "connecting":
        if side and n == t.n and t.phase == "CONNECTING":
            t.said.add(side)
            if side == t.holder:
                t.hc = True
    elif what == "started":
        if side and n == t.n and t.phase in ("CONNECTING", "PLAYING"):
            t.started.add(side)
            if len(t.started) == 2:
                t.phase = "PLAYING"
    elif what == "result":
        winner = args.get("winner")
        if not side or n != t.n or t.phase not in ("CONNECTING", "PLAYING", "DECIDED"):
            return True
        if winner in ("disconnect", "desync"):
            t.last = {"n": t.n, "result": "void", "why": winner}
            if t.replayed == t.token:
                # Replayed once under this token and lost again: the pair is
                # seated anew and must connect within the limit.
                new_seat(rooms2, room, t)
            else:
                t.replayed = t.token
                new_match(rooms2, t, "PLAYING")
        elif winner in ("a", "b", "draw"):
            t.results[side] = winner
            other = "b" if side == "a" else "a"
            if t.results.get(other) == winner or (other in t.outs and winner == side):
                decide(rooms2, room, winner)
    elif what == "out":
        if side and args.get("out") == t.n:
            t.outs.add(side)
            other = "b" if side == "a" else "a"
            if t.results.get(other) == other:
                decide(rooms2, room, other)
    else:
        return what in ("away", "join_line", "leave_line")
    return True


def left(rooms2, room, mid):
    if not on(rooms2):
        return
    t = table_of(room)
    side = side_of(t, mid)
    if side:
        t.seats[side] = None
        t.token = ""
        other = "b" if side == "a" else "a"
        if t.seats[other]:
            t.holder = other
        t.phase = "READY" if t.seats[other] else "EMPTY"
    settle(rooms2, room)


def state(rooms2, room, member, out):
    """The table's part of a member's state, written into `out`."""
    if not on(rooms2):
        return
    settle(rooms2, room)
    t = table_of(room)
    names = {}
    for side in ("a", "b"):
        mid = t.seats[side]
        m = room.members.get(mid) if mid else None
        names[side] = {"name": m.name, "country": m.country} if m else None
    table = {"a": names["a"], "b": names["b"], "phase": t.phase, "n": t.n, "streak": t.streak,
             "holder": t.holder}
    if t.phase == "CONNECTING":
        table["hc"] = t.hc
    if t.last:
        table["last"] = t.last
    if t.phase in ("PLAYING", "DECIDED", "CONNECTING") and t.seats["a"] and t.seats["b"]:
        h = t.seats.get(t.holder) if t.holder else None
        table["match"] = {"n": t.n, "streak": t.streak, "holder": room.members[h].name if h else ""}
    elif getattr(t, "match_done", None):
        table["match"] = t.match_done
    out["table"] = table
    side = side_of(t, member.mid)
    you = out["you"]
    if side:
        you["pos"] = 0
        you["side"] = side
        other = "b" if side == "a" else "a"
        peer = room.members.get(t.seats[other]) if t.seats[other] else None
        if peer is not None and t.token:
            cands = list(getattr(peer, "cands", []))
            port = getattr(rooms2, "table_relay_port", 0)
            if port:
                cands = ["127.0.0.1:%d" % port]
            seat_info = {"token": t.token, "role": "host" if side == "a" else "guest", "side": side, "as": "",
                         "n": t.n, "peer": {"name": peer.name, "country": peer.country, "cands": cands,
                                            "relay": getattr(peer, "relay", "")}}
            if side == "a":
                seat_info["wkey"] = t.wkey
            you["seat"] = seat_info
    if member.mid in room.line:
        seated, ms = barred(rooms2, t, member.mid, rooms2.lobby.clock_ms())
        if seated is not None and seated in room.members:
            you["bar"] = {"name": room.members[seated].name, "ms": int(ms)}
    if t.call is not None and t.call[0] in room.line:
        mid, deadline = t.call
        out["ready"] = {"pos": room.line.index(mid) + 1, "you": mid == member.mid,
                        "deadline_ms": max(0, deadline - rooms2.lobby.clock_ms())}


def tick(rooms2):
    """What time changed at the tables (a call missed, a connection past its
    limit): the new states and the removed members' messages, to send after
    the lock."""
    if not on(rooms2):
        return []
    sends = []
    for room in list(rooms2.rooms.values()):
        settle(rooms2, room)
        t = table_of(room)
        if t.version != t.told:
            t.told = t.version
            sends += rooms2.changed(room)
    sends += rooms2.__dict__.pop("table_sends", [])
    return sends
