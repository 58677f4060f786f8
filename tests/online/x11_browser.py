"""The program in a real X window: the Online page's browser and its code page.

Run by programs.py's x11-browser mode. It starts Xvfb on a free display and
the lobby stand-in on 127.0.0.1, runs the program on the net set in that
display, drives it only with xdotool (windowfocus, key, type) and judges it
by the framebuffer Xvfb keeps as an XWD file and by the program's log.
Every process it starts is stopped by its pid, also when a step fails.
Nothing leaves the machine: the lobby is the stand-in on loopback and the
data folder sets update_check = 0.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import urllib.request
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

WAIT_S = 60          # the bound of one wait for an effect
LIST_BODY = {
    "features": {"watch": True},
    "rooms": [{"game": "vf4cart", "code": "ABCDEF", "name": "DOJO",
               "p1": {"name": "ann", "country": "JP"}}],
}


class Failure(Exception):
    pass


def wait_for(what, test, bound=WAIT_S):
    until = time.time() + bound
    while time.time() < until:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise Failure("waited %d s for %s" % (bound, what))


def start_xvfb(fb_dir, screen):
    """Xvfb on a display of its own choosing (tests run side by side),
    keeping its framebuffer as an XWD file in fb_dir."""
    try:
        return tied.xvfb(["-screen", "0", screen, "-fbdir", fb_dir])
    except (RuntimeError, OSError) as e:
        raise Failure(str(e))


def frame(fb_dir):
    """The framebuffer's pixel bytes and the offsets of red, green and blue
    in each 32-bit pixel, or None while it cannot be read."""
    try:
        with open(os.path.join(fb_dir, "Xvfb_screen0"), "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 100:
        return None
    head = struct.unpack(">25I", data[:100])
    header_size, version, height, byte_order = head[0], head[1], head[5], head[7]
    bits, line, masks, ncolors = head[11], head[12], head[14:17], head[19]
    if version != 7 or bits != 32:
        return None
    start = header_size + ncolors * 12
    if len(data) < start + line * height:
        return None
    offsets = []
    for m in masks:
        k = {0xFF: 0, 0xFF00: 1, 0xFF0000: 2, 0xFF000000: 3}.get(m)
        if k is None:
            return None
        offsets.append(k if byte_order == 0 else 3 - k)
    return data[start:start + line * height], offsets


ABOVE_150 = bytes(1 if v > 150 else 0 for v in range(256))
BELOW_60 = bytes(1 if v < 60 else 0 for v in range(256))
BELOW_90 = bytes(1 if v < 90 else 0 for v in range(256))


def red_pixels(fb_dir):
    """Pixels of the flag sheet's Japanese red in the framebuffer."""
    got = frame(fb_dir)
    if not got:
        return 0
    px, (r, g, b) = got
    ok = [int.from_bytes(px[o::4].translate(t), "little") for o, t in ((r, ABOVE_150), (g, BELOW_60), (b, BELOW_90))]
    return bin(ok[0] & ok[1] & ok[2]).count("1")


def save_png(fb_dir, path):
    """The framebuffer as a PNG file, for a failure's diagnosis."""
    got = frame(fb_dir)
    if not got:
        return
    px, (r, g, b) = got
    width = 1280
    rows = []
    for y in range(len(px) // (width * 4)):
        line = px[y * width * 4:(y + 1) * width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[r::4], line[g::4], line[b::4]
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def digest(fb_dir):
    got = frame(fb_dir)
    return hash(got[0]) if got else None


def xdotool(env, *args):
    out = subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=WAIT_S)
    if out.returncode != 0:
        raise Failure("xdotool %s: %s" % (" ".join(args), out.stderr.strip()))
    return out.stdout.strip()


def stop(proc):
    tied.stop(proc)


def lobby_call(port, method, path, body=None):
    req = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), method=method,
                                 data=json.dumps(body).encode() if body is not None else None,
                                 headers={"Content-Type": "application/json"})
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(req, timeout=10) as answer:
        return json.loads(answer.read() or b"{}")


def run(args, root_keys, code):
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.stderr.write("FAILED: %s is missing (packages xvfb and xdotool)\n" % tool)
            return 1
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    fb_dir = os.path.join(work, "fb")
    data = os.path.join(work, "data")
    os.makedirs(fb_dir)
    os.makedirs(os.path.join(data, "vf4cart"))
    with open(os.path.join(data, "settings.ini"), "w") as f:
        f.write("update_check = 0\nonline_name = TESTER\n")
    lobby_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lobby", "lobby.py")
    port_file = os.path.join(work, "lobby.port")
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    xvfb = lobby = program = None
    failures = []
    log = ""
    try:
        xvfb, display = start_xvfb(fb_dir, "1280x720x24")
        lobby = tied.popen([sys.executable, lobby_script, "--listen", "127.0.0.1:0", "--port-file", port_file,
                            "--test-control"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lobby_port = wait_for("the stand-in's port", lambda: os.path.exists(port_file) and
                              int(open(port_file).read().strip() or 0))
        lobby_call(lobby_port, "POST", "/_test/script",
                   {"method": "GET", "path": "/v1/online", "times": 0, "body": json.dumps(LIST_BODY)})
        zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
        penv = dict(env)
        penv.update({
            "DISPLAY": ":%d" % display,
            "SDL_VIDEODRIVER": "x11",
            "SDL_AUDIODRIVER": "dummy",
            "VF4_DATA": data,
            "VF_LOBBY": "http://127.0.0.1:%d" % lobby_port,
            "VF3_TEST_LAN": "none",
            "VF3_TEST_LOCAL_IP": "none",
            "OMBREL_NO_DIALOGS": "1",
        })
        err = open(os.path.join(work, "stderr.txt"), "w")
        program = tied.popen([args.program, "--window", zip_path], env=penv,
                             stdout=subprocess.DEVNULL, stderr=err)
        xenv = dict(env)
        xenv["DISPLAY"] = ":%d" % display
        window = xdotool(xenv, "search", "--sync", "--pid", str(program.pid)).split()[-1]
        xdotool(xenv, "windowfocus", "--sync", window)
        before = red_pixels(fb_dir)
        if before:
            raise Failure("the framebuffer shows red before the Online page")
        wait_for("the game's first picture", lambda: digest(fb_dir) is not None)

        def key(name, what):
            # Each key waits for the picture it changes.
            seen = digest(fb_dir)
            xdotool(xenv, "key", "--window", window, name)
            wait_for(what, lambda: digest(fb_dir) != seen)
        key("Escape", "the pause menu")
        for n, name in enumerate(root_keys):
            key(name, "the selection to move (%d)" % (n + 1))
        xdotool(xenv, "key", "--window", window, "Return")
        wait_for("the listed room's flag in the framebuffer", lambda: red_pixels(fb_dir) > 20)
        # Enter code: two to the right of QUICK MATCH, then the code typed.
        key("Right", "the selection to move to CREATE ROOM")
        key("Right", "the selection to move to ENTER CODE")
        xdotool(xenv, "key", "--window", window, "Return")
        wait_for("the code page, which shows no flag", lambda: red_pixels(fb_dir) == 0)
        for letter in code:
            key(letter, "the letter %s in its box" % letter)
        log_path = os.path.join(data, "log.txt")

        def entering():
            text = ""
            for path in (log_path, os.path.join(work, "stderr.txt")):
                try:
                    with open(path, errors="replace") as f:
                        text += f.read()
                except OSError:
                    pass
            return "Rooms 2: entering room" in text
        wait_for("'Rooms 2: entering room' in the log", entering)
    except (Failure, subprocess.TimeoutExpired, OSError, ValueError) as e:
        failures.append(str(e))
        save_png(fb_dir, os.path.join(work, "failed.png"))
    finally:
        stop(program)
        stop(lobby)
        stop(xvfb)
    for path in (os.path.join(data, "log.txt"), os.path.join(work, "stderr.txt")):
        try:
            with open(path, errors="replace") as f:
                log += f.read()
        except OSError:
            pass
    if failures:
        sys.stderr.write("---- the program's log ----\n%s\n" % log[-6000:])
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("the browser showed the listed room's flag and the typed code entered its room")
    return 0
