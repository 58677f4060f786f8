"""Three programs in real X windows at one public room's table, as players
meet it.

Run by programs.py's x11-table mode. One Xvfb display three windows wide
holds them side by side; the lobby stand-in runs the rooms' table on
127.0.0.1. Alpha creates the room and holds side a; beta enters by the code
and is called to the table with its menu closed: its Start key (xdotool)
answers the call and the match starts. Gamma waits in the line with its
menu closed and watches the table's match (OMBREL_ROOM2_WATCH): it says
whom it watches. Beta's program is killed (SIGKILL) during the match; once
alpha's replay of it has failed to get going, beta is started again on its
data folder, enters with its kept place, and the two play the next match.

Every process it starts is stopped by its pid, also when a step fails; a
failure leaves the screen in WORK/failed.png. Nothing leaves the machine:
the lobby is the stand-in on loopback and the data folders set
update_check = 0.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

import x11_browser as x11
import x11_rooms

WIDTH, HEIGHT = x11_rooms.WIDTH, x11_rooms.HEIGHT


class Side(x11_rooms.Side):
    def __init__(self, work, name, left):
        super().__init__(work, name, left)
        self.run = 0

    def log(self):
        # Each run of the program writes its log.txt anew.
        return x11_rooms.read(os.path.join(self.data, "log.txt")) + \
            x11_rooms.read(os.path.join(self.dir, "stderr%d.txt" % self.run))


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
    a, b, c = Side(work, "alpha", 0), Side(work, "beta", WIDTH), Side(work, "gamma", 2 * WIDTH)
    xvfb = lobby = None
    failures = []
    try:
        xvfb, display = x11.start_xvfb(fb_dir, "%dx%dx24" % (3 * WIDTH, HEIGHT))
        xenv = dict(env, DISPLAY=":%d" % display)
        lobby_err = open(os.path.join(work, "lobby.txt"), "w")
        lobby = tied.popen([sys.executable, lobby_script, "--listen", "127.0.0.1:0", "--port-file", port_file,
                            "--table", "--country", "JP"], env=env, stdout=subprocess.DEVNULL, stderr=lobby_err)
        lobby_port = x11.wait_for("the stand-in's port", lambda: os.path.exists(port_file) and
                                  int(open(port_file).read().strip() or 0))
        zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")

        def start(side, extra):
            penv = dict(env)
            penv.update({
                "DISPLAY": ":%d" % display,
                "SDL_VIDEODRIVER": "x11",
                "SDL_AUDIODRIVER": "disk",
                "SDL_DISKAUDIOFILE": os.path.join(side.dir, "out%d.pcm" % side.run),
                "VF4_DATA": side.data,
                "VF4_CLOCK": "fixed",
                "VF_LOBBY": "http://127.0.0.1:%d" % lobby_port,
                "VF3_TEST_LAN": "none",
                "VF3_TEST_LOCAL_IP": "127.0.0.1",
                "OMBREL_NO_DIALOGS": "1",
            })
            penv.update(extra)
            err = open(os.path.join(side.dir, "stderr%d.txt" % side.run), "w")
            side.proc = tied.popen([args.program, "--window", zip_path], env=penv,
                                   stdout=subprocess.DEVNULL, stderr=err)
            # A window of a program just killed may still be listed a moment.
            for _ in range(20):
                try:
                    side.window = x11.xdotool(xenv, "search", "--sync", "--pid", str(side.proc.pid)).split()[-1]
                    break
                except x11.Failure:
                    time.sleep(0.5)
            x11.xdotool(xenv, "windowmove", "--sync", side.window, str(side.left), "0")

        def answer_call(side):
            x11.wait_for("%s called to the table" % side.name, lambda: "Rooms 2: getting ready" in side.log(), 60)
            time.sleep(0.5)
            # What the player called sees before answering, kept to be looked at.
            x11_rooms.save_png(fb_dir, os.path.join(work, "called_%s_%d.png" % (side.name, side.run)))
            x11.xdotool(xenv, "windowfocus", "--sync", side.window)
            x11.xdotool(xenv, "keydown", "--window", side.window, "1")
            time.sleep(0.2)
            x11.xdotool(xenv, "keyup", "--window", side.window, "1")
            x11.wait_for("%s's Start answering the call" % side.name,
                         lambda: "Rooms 2: ready (Start pressed" in side.log())

        start(a, {"OMBREL_ROOM2_CREATE": "1"})
        code = x11.wait_for("'created room' in alpha's log",
                            lambda: re.search(r"Rooms 2: created room ([A-Z0-9]{3}-[A-Z0-9]{3})", a.log())).group(1)
        start(b, {"OMBREL_ROOM2_ENTER": code})
        answer_call(b)
        x11.wait_for("the first match", lambda: "Rooms 2: connected with ALPHA: started" in b.log(), 60)
        start(c, {"OMBREL_ROOM2_ENTER": code, "OMBREL_ROOM2_WATCH": "1"})
        x11.wait_for("gamma saying whom it watches", lambda: "online: Watching ALPHA vs BETA" in c.log(), 90)
        x11.wait_for("alpha's statistics", lambda: re.search(r"online: frame [1-9]", a.log()), 60)
        b.proc.send_signal(signal.SIGKILL)
        b.proc.wait()
        x11.wait_for("alpha telling its replayed match did not get going",
                     lambda: "Rooms 2: the session not going for 30 s" in a.log(), 120)
        started = a.log().count("Rooms 2: connected with BETA: started")
        b.run = 1
        os.remove(os.path.join(b.data, "log.txt"))
        start(b, {"OMBREL_ROOM2_ENTER": code})
        x11.wait_for("beta asking for its place back",
                     lambda: "Rooms 2: a membership of this room from before" in b.log(), 60)
        x11.wait_for("beta's next match", lambda: "Rooms 2: connected with ALPHA: started" in b.log()
                     or "Rooms 2: getting ready" in b.log(), 90)
        if "Rooms 2: connected with ALPHA: started" not in b.log():
            answer_call(b)
        x11.wait_for("beta's next match", lambda: "Rooms 2: connected with ALPHA: started" in b.log(), 90)
        x11.wait_for("alpha's next match", lambda: a.log().count("Rooms 2: connected with BETA: started") > started)
        for side in (a, b, c):
            if "out of step" in side.log():
                failures.append("%s's match went out of step" % side.name)
    except (x11.Failure, subprocess.TimeoutExpired, OSError, ValueError) as e:
        failures.append(str(e))
        x11_rooms.save_png(fb_dir, os.path.join(work, "failed.png"))
    finally:
        for side in (a, b, c):
            x11.stop(side.proc)
        x11.stop(lobby)
        x11.stop(xvfb)
    if failures:
        for side in (a, b, c):
            sys.stderr.write("---- %s's log ----\n%s\n" % (side.name, side.log()[-6000:]))
        sys.stderr.write("---- the stand-in ----\n%s\n" % x11_rooms.read(os.path.join(work, "lobby.txt"))[-3000:])
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("beta answered its call with Start, played, was killed and came back; gamma watched from the line")
    return 0
