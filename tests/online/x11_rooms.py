"""Two programs in real X windows in one public room, driven like players.

Run by programs.py's x11-rooms mode. One Xvfb display twice as wide as a
window holds both programs side by side; the lobby stand-in runs the rooms'
table on 127.0.0.1 and names every member's country JP. Only xdotool drives
the programs (windowfocus, key):

  A: Online, CREATE ROOM, CREATE: it sits at the table; its log gives the code.
  B: Online, ENTER CODE and the code typed: it joins the line.
  A's room page shows B in the line: more of the flag's red in A's window.
  B is called; Enter on READY NOW seats it and the match starts on both.
  B: Esc, Leave the match, Leave: the match ends and B leaves the room.

Every process it starts is stopped by its pid, also when a step fails.
Nothing leaves the machine: the lobby is the stand-in on loopback and both
data folders set update_check = 0.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

import x11_browser as x11

WIDTH, HEIGHT = 1280, 720
RED_MORE = 20  # flag pixels that tell a new row with a flag


def window_count(fb_dir, left, tables, join, step=1):
    """Pixels of the window whose left edge is `left` (every `step`th line)
    whose red, green and blue bytes, each through its table, `join` to a
    set bit; None with no frame."""
    got = x11.frame(fb_dir)
    if not got:
        return None
    px, channels = got
    line = len(px) // HEIGHT
    count = 0
    for y in range(0, HEIGHT, step):
        row = px[y * line + left * 4:y * line + (left + WIDTH) * 4]
        bits = [int.from_bytes(row[o::4].translate(t), "little") for o, t in zip(channels, tables)]
        count += bin(join(*bits)).count("1")
    return count


def window_red(fb_dir, left):
    """Pixels of the flag's red in the window whose left edge is `left`."""
    return window_count(fb_dir, left, (x11.ABOVE_150, x11.BELOW_60, x11.BELOW_90),
                        lambda r, g, b: r & g & b) or 0


ABOVE_16 = bytes(1 if v > 16 else 0 for v in range(256))
MENU_LIT = 0.15  # a menu's panel lights a third to a half of the window


def window_lit(fb_dir, left):
    """The share of the window's pixels (every fourth line) that are not black."""
    count = window_count(fb_dir, left, (ABOVE_16,) * 3, lambda r, g, b: r | g | b, step=4)
    return 1.0 if count is None else count / (WIDTH * (HEIGHT // 4))


def window_digest(fb_dir, left):
    got = x11.frame(fb_dir)
    if not got:
        return None
    px = got[0]
    line = len(px) // HEIGHT
    return hash(b"".join(px[y * line + left * 4:y * line + (left + WIDTH) * 4] for y in range(0, HEIGHT, 4)))


def save_png(fb_dir, path):
    """The whole screen as a PNG file, for a failure's diagnosis."""
    got = x11.frame(fb_dir)
    if not got:
        return
    px, (r, g, b) = got
    line = len(px) // HEIGHT
    rows = []
    for y in range(HEIGHT):
        src = px[y * line:y * line + 2 * WIDTH * 4]
        rgb = bytearray(2 * WIDTH * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = src[r::4], src[g::4], src[b::4]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2 * WIDTH, HEIGHT, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


class Side:
    def __init__(self, work, name, left):
        self.name = name
        self.left = left
        self.dir = os.path.join(work, name)
        self.data = os.path.join(self.dir, "data")
        os.makedirs(os.path.join(self.data, "vf4cart"))
        with open(os.path.join(self.data, "settings.ini"), "w") as f:
            f.write("update_check = 0\nonline_name = %s\nonline_delay = 2\n" % name.upper())
        self.proc = None
        self.window = None

    def log(self):
        return read(os.path.join(self.data, "log.txt")) + read(os.path.join(self.dir, "stderr.txt"))


def run(args):
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.stderr.write("FAILED: %s is missing (packages xvfb and xdotool)\n" % tool)
            return 1
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    fb_dir = os.path.join(work, "fb")
    os.makedirs(fb_dir)
    lobby_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lobby", "lobby.py")
    port_file = os.path.join(work, "lobby.port")
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    a, b = Side(work, "alpha", 0), Side(work, "beta", WIDTH)
    xvfb = lobby = None
    failures = []
    try:
        xvfb, display = x11.start_xvfb(fb_dir, "%dx%dx24" % (2 * WIDTH, HEIGHT))
        xenv = dict(env, DISPLAY=":%d" % display)
        lobby_err = open(os.path.join(work, "lobby.txt"), "w")
        lobby = tied.popen([sys.executable, lobby_script, "--listen", "127.0.0.1:0", "--port-file", port_file,
                            "--table", "--country", "JP"], env=env, stdout=subprocess.DEVNULL, stderr=lobby_err)
        lobby_port = x11.wait_for("the stand-in's port", lambda: os.path.exists(port_file) and
                                  int(open(port_file).read().strip() or 0))
        zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")

        def start(side):
            penv = dict(env)
            penv.update({
                "DISPLAY": ":%d" % display,
                "SDL_VIDEODRIVER": "x11",
                "SDL_AUDIODRIVER": "dummy",
                "VF4_DATA": side.data,
                "VF_LOBBY": "http://127.0.0.1:%d" % lobby_port,
                "VF3_TEST_LAN": "none",
                "VF3_TEST_LOCAL_IP": "127.0.0.1",
                "OMBREL_NO_DIALOGS": "1",
            })
            err = open(os.path.join(side.dir, "stderr.txt"), "w")
            side.proc = tied.popen([args.program, "--window", zip_path], env=penv,
                                   stdout=subprocess.DEVNULL, stderr=err)
            side.window = x11.xdotool(xenv, "search", "--sync", "--pid", str(side.proc.pid)).split()[-1]
            x11.xdotool(xenv, "windowmove", "--sync", side.window, str(side.left), "0")
            x11.wait_for("%s's first picture" % side.name, lambda: window_digest(fb_dir, side.left) is not None)

        def key(side, name, what, changes=True):
            x11.xdotool(xenv, "windowfocus", "--sync", side.window)
            seen = window_digest(fb_dir, side.left)
            x11.xdotool(xenv, "key", "--window", side.window, name)
            if changes:
                x11.wait_for(what, lambda: window_digest(fb_dir, side.left) != seen)

        def to_browser(side):
            # From Resume, up past Quit, Cheats and Controls to Online.
            key(side, "Escape", "%s's pause menu" % side.name)
            for n in range(4):
                key(side, "Up", "%s's selection to move (%d)" % (side.name, n + 1))
            key(side, "Return", "%s's Online page" % side.name)

        start(a)
        to_browser(a)
        key(a, "Right", "the selection to move to CREATE ROOM")
        key(a, "Return", "the Create room page")
        key(a, "Return", "the room page of the room created")
        created = x11.wait_for("'created room' in A's log",
                               lambda: re.search(r"Rooms 2: created room ([A-Z0-9]{3})-([A-Z0-9]{3})", a.log()))
        code = created.group(1) + created.group(2)
        x11.wait_for("A at the table", lambda: "; this player at the table" in a.log(), bound=30)
        # A's own seat shows the same flag: B's row must add to it.
        x11.wait_for("A's flag at its seat", lambda: window_red(fb_dir, a.left) > RED_MORE)
        time.sleep(0.5)
        seat_red = window_red(fb_dir, a.left)

        start(b)
        to_browser(b)
        key(b, "Right", "the selection to move to CREATE ROOM")
        key(b, "Right", "the selection to move to ENTER CODE")
        key(b, "Return", "the Enter code page")
        for letter in code.lower():
            key(b, letter, "the letter %s in its box" % letter, changes=False)
        x11.wait_for("B in the room", lambda: "Rooms 2: entering room" in b.log())
        x11.wait_for("B's flag in A's line", lambda: window_red(fb_dir, a.left) > seat_red + RED_MORE)
        # The names the pages gave: B in A's line, and each at the table with the other.
        x11.wait_for("BETA in A's line", lambda: re.search(r"line \[BETA\]", a.log()))
        x11.wait_for("B called to the table", lambda: "this player in line, 1 of 1, getting ready" in b.log(), bound=30)
        # The rebuilt page keeps B on the button it was on (LEAVE ROOM, the
        # entering form's); READY NOW is the first one, above and left of
        # the others however the buttons are laid out.
        time.sleep(0.5)
        for name in ["Up"] * 6 + ["Left"] * 6:
            key(b, name, "B's selection to move", changes=False)
            time.sleep(0.2)
        key(b, "Return", "READY NOW", changes=False)
        x11.wait_for("B's READY NOW", lambda: "Rooms 2: ready (Start pressed" in b.log())
        for side, other in ((a, "BETA"), (b, "ALPHA")):
            x11.wait_for("%s at the table with %s" % (side.name, other),
                         lambda: "Rooms 2: at the table with " + other in side.log())
            x11.wait_for("%s connected with %s" % (side.name, other),
                         lambda: "Rooms 2: connected with %s: started" % other in side.log())
        # The match's start closes B's menu (its panel leaves the window:
        # the match's banner is text on black); then B pauses.
        x11.wait_for("B's menu closed", lambda: window_lit(fb_dir, b.left) < MENU_LIT)
        # B's pause menu: Resume, Room, Playing, Input delay, Connection
        # display, Leave the match; then the dialog's Stay and Leave.
        key(b, "Escape", "B's pause menu")
        for n in range(4):
            key(b, "Down", "B's selection to move (%d)" % (n + 1))
        key(b, "Return", "the leave dialog")
        key(b, "Down", "Leave selected")
        key(b, "Return", "the menu closed", changes=False)
        x11.wait_for("B leaving the room", lambda: "Rooms 2: left room " in b.log())
        x11.wait_for("A's match with B ended", lambda: "the match with BETA ended after" in a.log())
    except (x11.Failure, subprocess.TimeoutExpired, OSError, ValueError) as e:
        failures.append(str(e))
        save_png(fb_dir, os.path.join(work, "failed.png"))
    finally:
        for side in (a, b):
            x11.stop(side.proc)
        x11.stop(lobby)
        x11.stop(xvfb)
    if failures:
        for side in (a, b):
            sys.stderr.write("---- %s's log ----\n%s\n" % (side.name, side.log()[-6000:]))
        sys.stderr.write("---- the stand-in ----\n%s\n" % read(os.path.join(work, "lobby.txt"))[-3000:])
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("A created a room and sat, B entered by its code, was called and seated, played and left")
    return 0
