"""The program in a real X window: the Online page's failure and match over
screens, with a second program on the same display as the opponent.

Run by programs.py's x11-screens mode. It starts Xvfb on a free display and
the lobby stand-in on 127.0.0.1, and two programs on the net set: A is
driven only with xdotool (windowfocus, key, type), B starts its own quick
match (OMBREL_RANDOM=1) once A searches. A types a code the stand-in does
not know: its framebuffer shows the failure screen with the check mark of
CODE, and TRY AGAIN logs the entry again. Then A's QUICK MATCH meets B's
search; once both logs show the match's start B gets SIGTERM (SDL's quit,
as a closed window), A's Online page opens on the match over screen and
PLAY AGAIN logs A's new attempt. Each key is sent after the last one's
effect; every process is stopped by its pid, also when a step fails.
Nothing leaves the machine: the lobby is the stand-in on loopback and both
data folders set update_check = 0.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

import x11_browser as x

# check.bmp's green (64, 208, 80); the strip's lines and borders are darker.
G_MIN = bytes(1 if v >= 200 else 0 for v in range(256))
RB_MAX = bytes(1 if v < 120 else 0 for v in range(256))


def check_pixels(fb_dir):
    got = x.frame(fb_dir)
    if not got:
        return 0
    px, (r, g, b) = got
    ok = [int.from_bytes(px[o::4].translate(t), "little") for o, t in ((r, RB_MAX), (g, G_MIN), (b, RB_MAX))]
    return bin(ok[0] & ok[1] & ok[2]).count("1")


# The match over screen's DIRECT (96, 224, 128).
R_DIRECT = bytes(1 if 80 <= v <= 112 else 0 for v in range(256))
G_DIRECT = bytes(1 if v >= 212 else 0 for v in range(256))
B_DIRECT = bytes(1 if 112 <= v <= 144 else 0 for v in range(256))


def direct_pixels(fb_dir):
    got = x.frame(fb_dir)
    if not got:
        return 0
    px, (r, g, b) = got
    ok = [int.from_bytes(px[o::4].translate(t), "little") for o, t in ((r, R_DIRECT), (g, G_DIRECT), (b, B_DIRECT))]
    return bin(ok[0] & ok[1] & ok[2]).count("1")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def run(args):
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.stderr.write("FAILED: %s is missing (packages xvfb and xdotool)\n" % tool)
            return 1
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    fb_dir = os.path.join(work, "fb")
    os.makedirs(fb_dir)
    sides = {}
    for name in ("a", "b"):
        data = os.path.join(work, name, "data")
        os.makedirs(os.path.join(data, "vf4cart"))
        with open(os.path.join(data, "settings.ini"), "w") as f:
            f.write("update_check = 0\nonline_name = %s\nonline_delay = 2\n" % ("ALPHA" if name == "a" else "BETA"))
        sides[name] = data
    lobby_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "lobby", "lobby.py")
    port_file = os.path.join(work, "lobby.port")
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    xvfb = lobby = a = b = None
    failures = []

    def log_of(name):
        return read(os.path.join(sides[name], "log.txt")) + read(os.path.join(work, name, "stderr.txt"))

    def count(name, part):
        return log_of(name).count(part)

    try:
        xvfb, display = x.start_xvfb(fb_dir, "1280x720x24")
        lobby = tied.popen([sys.executable, lobby_script, "--listen", "127.0.0.1:0", "--port-file", port_file,
                            "--test-control", "--hold-ms", "200"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        lobby_port = x.wait_for("the stand-in's port", lambda: os.path.exists(port_file) and
                                int(open(port_file).read().strip() or 0))
        zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")

        def start(name, extra):
            penv = dict(env)
            penv.update({
                "DISPLAY": ":%d" % display,
                "SDL_VIDEODRIVER": "x11",
                "SDL_AUDIODRIVER": "dummy",
                "VF4_DATA": sides[name],
                "VF_LOBBY": "http://127.0.0.1:%d" % lobby_port,
                "VF3_TEST_LAN": "none",
                # The two meet on loopback: this machine is 127.0.0.1.
                "VF3_TEST_LOCAL_IP": "127.0.0.1",
                "OMBREL_NO_DIALOGS": "1",
            })
            penv.update(extra)
            err = open(os.path.join(work, name, "stderr.txt"), "w")
            return tied.popen([args.program, "--window", zip_path], env=penv, stdout=subprocess.DEVNULL,
                              stderr=err)

        a = start("a", {})
        xenv = dict(env)
        xenv["DISPLAY"] = ":%d" % display
        window = x.xdotool(xenv, "search", "--sync", "--pid", str(a.pid)).split()[-1]
        x.xdotool(xenv, "windowfocus", "--sync", window)
        x.wait_for("A's first picture", lambda: x.digest(fb_dir) is not None)

        steps = [0]

        def key(name, what, effect=None):
            # Each key waits for its effect: the given test, else a new picture.
            seen = x.digest(fb_dir)
            x.xdotool(xenv, "key", "--window", window, name)
            x.wait_for(what, effect or (lambda: x.digest(fb_dir) != seen))
            if os.environ.get("QV_X11_STEPS"):
                steps[0] += 1
                x.save_png(fb_dir, os.path.join(work, "step%02d.png" % steps[0]))

        key("Escape", "the pause menu")
        for n in range(4):
            key("Up", "the selection to move (%d)" % (n + 1))
        key("Return", "the Online page")
        key("Right", "the selection to move to CREATE ROOM")
        key("Right", "the selection to move to ENTER CODE")
        key("Return", "the code page")
        before = check_pixels(fb_dir)
        entries = count("a", "Rooms 2: entering room ")
        for n, letter in enumerate("zzzzzz"):
            if n < 5:
                key(letter, "the letter %d in its box" % (n + 1))
            else:
                x.xdotool(xenv, "key", "--window", window, letter)
        x.wait_for("'Rooms 2: entering room' in A's log", lambda: count("a", "Rooms 2: entering room ") > entries)
        x.wait_for("the failure screen's check mark in the framebuffer",
                   lambda: check_pixels(fb_dir) > before + 100)
        entries = count("a", "Rooms 2: entering room ")
        refusals = count("a", "There's no room")
        # TRY AGAIN is selected first.
        x.xdotool(xenv, "key", "--window", window, "Return")
        x.wait_for("the entry logged again", lambda: count("a", "Rooms 2: entering room ") > entries)
        # The old picture still shows the mark: the refusal, then a few
        # frames for the page that follows it.
        x.wait_for("the second refusal", lambda: count("a", "There's no room") > refusals)
        time.sleep(0.5)
        x.wait_for("the failure screen again", lambda: check_pixels(fb_dir) > before + 100)
        # Back to the browser, on ENTER CODE as it was left: QUICK MATCH is
        # two to the left.
        key("Escape", "the browser", lambda: check_pixels(fb_dir) <= before + 20)
        key("Left", "the selection to move to CREATE ROOM")
        key("Left", "the selection to move to QUICK MATCH")
        searches = count("a", "finding a random opponent")
        x.xdotool(xenv, "key", "--window", window, "Return")
        x.wait_for("A's search in its log", lambda: count("a", "finding a random opponent") > searches)
        b = start("b", {"OMBREL_RANDOM": "1"})

        def started(name):
            return "online: Playing " in log_of(name) or "connected directly" in log_of(name)
        x.wait_for("the match's start in both logs", lambda: started("a") and started("b"), bound=120)
        b.send_signal(signal.SIGTERM)
        b.wait(timeout=30)
        x.wait_for("A's match to end", lambda: "online: the match with " in log_of("a"), bound=90)
        x.wait_for("the match over screen's DIRECT in the framebuffer", lambda: direct_pixels(fb_dir) > 30)
        if os.environ.get("QV_X11_STEPS"):
            x.save_png(fb_dir, os.path.join(work, "match_over.png"))

        def again():
            return count("a", "online: hosting with a room code") + count("a", "online: joining room ")
        hosts = again()
        # PLAY AGAIN is selected first on the match over screen.
        x.xdotool(xenv, "windowfocus", "--sync", window)
        x.xdotool(xenv, "key", "--window", window, "Return")
        x.wait_for("PLAY AGAIN's new attempt in A's log", lambda: again() > hosts)
    except (x.Failure, subprocess.TimeoutExpired, OSError, ValueError) as e:
        failures.append(str(e))
        x.save_png(fb_dir, os.path.join(work, "failed.png"))
    finally:
        x.stop(b)
        x.stop(a)
        x.stop(lobby)
        x.stop(xvfb)
    if failures:
        for name in ("a", "b"):
            sys.stderr.write("---- %s's log ----\n%s\n" % (name, log_of(name)[-5000:]))
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("the failure screen showed its check mark and tried again; after the opponent left, PLAY AGAIN started anew")
    return 0
