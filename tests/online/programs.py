#!/usr/bin/env python3
"""Runs two programs against each other over loopback.

  programs.py address --program build/quorvane --set build/tests/net-set --work DIR

x11-browser: the program in an Xvfb window on the lobby stand-in, driven
with xdotool: the Online row's browser shows a listed room's flag, and a
code typed on Enter code enters a Rooms 2 room (tests/online/x11_browser.py).
x11-screens: the same window with a second program: the failure screen, a
quick match and the match over screen (tests/online/x11_screens.py).

x11-rooms: two programs side by side on one Xvfb display with the stand-in's
table: one creates a room from its pages, the other enters it by the code,
is called, seated with READY NOW, plays and leaves the match from the pause
menu (tests/online/x11_rooms.py).

x11-table: three programs in real windows at one table of the stand-in:
the guest answers its call with Start (menu closed), plays, is killed with
SIGKILL and comes back for the next match while a third watches from the
line (tests/online/x11_table.py).

address: one program hosts by address (OMBREL_HOST=PORT), the other joins it
(OMBREL_JOIN=127.0.0.1:PORT); both play on the net set for a fixed number of
fields and must exit 0, log the match's start and statistics lines and no
"out of step", and keep their own sram.bin. Nothing leaves the machine: the
programs' own address is given as none, no network is probed and every data
folder sets update_check = 0. On any failure both are stopped by their pids.

  programs.py watch --program build/quorvane --set build/tests/net-set --work DIR

watch: two programs play by room code through the lobby stand-in and a third
watches their match by its watch code (lobby_programs.py's watch mode).

  programs.py rooms2 --program build/quorvane --set build/tests/net-set --work DIR \
      --lobby tools/lobby/lobby.py

rooms2_rejoin: two programs at one table of the stand-in; the guest's program
is killed (SIGKILL) mid-match and started again on its data folder, enters
with its kept place and the two play the next match.

rooms2: the lobby stand-in runs on 127.0.0.1; one program creates a public
room (OMBREL_ROOM2_CREATE=1), the other enters it by the code the first
logged (OMBREL_ROOM2_ENTER); the first must see the second in its room's
line, then both are asked to quit, must exit 0 and log leaving the room.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

FIELDS = 2400
LIMIT_S = 280


def free_udp_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def make_side(work, name, fill):
    side = os.path.join(work, name)
    data = os.path.join(side, "data")
    os.makedirs(os.path.join(data, "vf4cart"), exist_ok=True)
    with open(os.path.join(data, "settings.ini"), "w") as f:
        f.write("update_check = 0\nonline_name = %s\nonline_delay = 2\n" % name.upper())
    sram = bytes([fill]) * 32768
    with open(os.path.join(data, "vf4cart", "sram.bin"), "wb") as f:
        f.write(sram)
    return side, data, sram


def side_env(side, data, extra):
    env = dict(os.environ)
    env.update({
        "SDL_VIDEODRIVER": "dummy",
        "SDL_AUDIODRIVER": "disk",
        "SDL_DISKAUDIOFILE": os.path.join(side, "out.pcm"),
        "VF4_CLOCK": "fixed",
        "VF3_TEST_LAN": "none",
        "VF3_TEST_LOCAL_IP": "none",
        "OMBREL_NO_DIALOGS": "1",
        "VF4_DATA": data,
    })
    env.update(extra)
    return env


def read(path):
    try:
        with open(path, "r", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def address(args):
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    port = free_udp_port()
    host_side, host_data, host_sram = make_side(work, "host", 0x5A)
    guest_side, guest_data, guest_sram = make_side(work, "guest", 0xA5)
    sides = [
        ("host", host_side, host_data, host_sram, {"OMBREL_HOST": str(port)}),
        ("guest", guest_side, guest_data, guest_sram, {"OMBREL_JOIN": "127.0.0.1:%d" % port}),
    ]
    procs = []
    failures = []
    try:
        for name, side, data, _, extra in sides:
            err = open(os.path.join(side, "stderr.txt"), "w")
            procs.append(tied.popen([args.program, "--window", "--fields", str(FIELDS), zip_path],
                                    env=side_env(side, data, extra), stdout=subprocess.DEVNULL, stderr=err))
        until = time.time() + LIMIT_S
        for p in procs:
            left = max(1, until - time.time())
            try:
                p.wait(timeout=left)
            except subprocess.TimeoutExpired:
                failures.append("a program did not end in %d s" % LIMIT_S)
                break
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
    for (name, side, data, sram, _), p in zip(sides, procs):
        log = read(os.path.join(data, "log.txt")) + read(os.path.join(side, "stderr.txt"))
        if p.returncode != 0:
            failures.append("%s exited %s" % (name, p.returncode))
        for want in ("online: Playing ", "online: frame "):
            if want not in log:
                failures.append("%s's log lacks '%s'" % (name, want))
        if "out of step" in log:
            failures.append("%s's match went out of step" % name)
        try:
            with open(os.path.join(data, "vf4cart", "sram.bin"), "rb") as f:
                after = f.read()
        except OSError:
            after = b""
        if after != sram:
            failures.append("%s's sram.bin is not its own afterwards" % name)
        if failures:
            sys.stderr.write("---- %s's log ----\n%s\n" % (name, log[-6000:]))
    if failures:
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("both programs played their match and kept their own backup")
    return 0


def late(args):
    """One program quits while a worker of the online service still runs:
    it saves everything, then ends itself with status 0."""
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    side, data, _ = make_side(work, "alone", 0x33)
    env = side_env(side, data, {"OMBREL_TEST_LATE_REQUEST": "1"})
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    with open(os.path.join(side, "stderr.txt"), "w") as err:
        p = tied.popen([args.program, "--window", "--fields", "120", zip_path], env=env,
                       stdout=subprocess.DEVNULL, stderr=err)
        try:
            p.wait(timeout=120)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
    log = read(os.path.join(data, "log.txt"))
    failures = []
    if p.returncode != 0:
        failures.append("exited %s" % p.returncode)
    for want in ("quitting: eeprom.bin and sram.bin saved", "quitting: online requests still on their way; ending here"):
        if want not in log:
            failures.append("the log lacks '%s'" % want)
    if log.find("ending here") < log.find("sram.bin saved"):
        failures.append("it ended itself before the saves")
    if failures:
        sys.stderr.write(log[-4000:] + "\n")
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print("the program saved, then ended itself")
    return 0


def x11_rooms(args):
    import x11_rooms as x11
    return x11.run(args)


def x11_screens(args):
    import x11_screens as x11
    return x11.run(args)


def x11_table(args):
    import x11_table as x11
    return x11.run(args)


def x11_browser(args):
    import x11_browser as x11
    # From Resume, up past Quit, Cheats and Controls to Online; the code a
    # Rooms 2 room of the stand-in answers to.
    return x11.run(args, ["Up", "Up", "Up", "Up"], "kxq4m7")


ROOMS2_LIMIT_S = 150


def wait_for(test, until):
    while time.time() < until:
        found = test()
        if found:
            return found
        time.sleep(0.2)
    return None


def rooms2(args):
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    port_file = os.path.join(work, "lobby.port")
    lobby_err = open(os.path.join(work, "lobby.txt"), "w")
    lobby = tied.popen([sys.executable, args.lobby, "--listen", "127.0.0.1:0", "--port-file", port_file],
                       stdout=subprocess.DEVNULL, stderr=lobby_err)
    procs = []
    sides = []
    failures = []
    until = time.time() + ROOMS2_LIMIT_S

    def log_of(i):
        name, side, data = sides[i]
        return read(os.path.join(data, "log.txt")) + read(os.path.join(side, "stderr.txt"))

    def start(name, extra):
        side, data, _ = make_side(work, name, 0x11 * (len(sides) + 1))
        sides.append((name, side, data))
        env = side_env(side, data, dict(extra, VF_LOBBY="http://127.0.0.1:%s" % lobby_port))
        err = open(os.path.join(side, "stderr.txt"), "w")
        # The room holds the game: the programs run until asked to quit.
        procs.append(tied.popen([args.program, "--window", zip_path], env=env, stdout=subprocess.DEVNULL,
                                stderr=err))

    try:
        lobby_port = wait_for(lambda: read(port_file).strip(), time.time() + 20)
        if not lobby_port:
            failures.append("the lobby stand-in did not start")
            return 1
        start("alpha", {"OMBREL_ROOM2_CREATE": "1"})
        created = wait_for(lambda: re.search(r"created room ([A-Z0-9]{3}-[A-Z0-9]{3})", log_of(0)), until)
        if not created:
            failures.append("alpha's log lacks 'created room'")
        else:
            start("beta", {"OMBREL_ROOM2_ENTER": created.group(1)})
            if not wait_for(lambda: "in room " + created.group(1) in log_of(1), until):
                failures.append("beta's log lacks 'in room %s'" % created.group(1))
            # The creator hears of the newcomer through its room's socket or poll.
            elif not wait_for(lambda: re.search(r"line \[[^\]]*BETA", log_of(0)), until):
                failures.append("alpha never saw BETA in its room's line")
        for p in procs:
            p.terminate()
        for p in procs:
            try:
                p.wait(timeout=max(5, until + 30 - time.time()))
            except subprocess.TimeoutExpired:
                failures.append("a program did not quit")
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        lobby.terminate()
        try:
            lobby.wait(timeout=10)
        except subprocess.TimeoutExpired:
            lobby.kill()
            lobby.wait()
        lobby_err.close()
        for i, p in enumerate(procs):
            name = sides[i][0]
            log = log_of(i)
            if p.returncode != 0:
                failures.append("%s exited %s" % (name, p.returncode))
            elif "Rooms 2: left room " not in log:
                failures.append("%s's log lacks 'left room'" % name)
            if failures:
                sys.stderr.write("---- %s's log ----\n%s\n" % (name, log[-6000:]))
        if failures:
            sys.stderr.write("---- the stand-in ----\n%s\n" % read(os.path.join(work, "lobby.txt"))[-3000:])
            for f in failures:
                sys.stderr.write("FAILED: %s\n" % f)
    if failures:
        return 1
    print("one program created a room, the other entered it, both left it")
    return 0


def rooms2_table(args):
    """Three programs at one table: alpha creates and holds side a, beta is
    seated and connects, leaves at a field of its match, and gamma is seated.
    Until then gamma waits in the line and watches the table's match
    (OMBREL_ROOM2_WATCH), matching the players' hashes."""
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    port_file = os.path.join(work, "lobby.port")
    lobby_err = open(os.path.join(work, "lobby.txt"), "w")
    lobby = tied.popen([sys.executable, args.lobby, "--listen", "127.0.0.1:0", "--port-file", port_file,
                        "--table"], stdout=subprocess.DEVNULL, stderr=lobby_err)
    procs, sides, failures = [], [], []
    until = time.time() + ROOMS2_LIMIT_S

    def log_of(i):
        name, side, data = sides[i]
        return read(os.path.join(data, "log.txt")) + read(os.path.join(side, "stderr.txt"))

    def start(name, extra):
        side, data, _ = make_side(work, name, 0x11 * (len(sides) + 1))
        sides.append((name, side, data))
        env = side_env(side, data, dict(extra, VF_LOBBY="http://127.0.0.1:%s" % lobby_port,
                                        OMBREL_ROOM2_READY="now", VF3_TEST_LOCAL_IP="127.0.0.1"))
        err = open(os.path.join(side, "stderr.txt"), "w")
        procs.append(tied.popen([args.program, "--window", zip_path], env=env, stdout=subprocess.DEVNULL,
                                stderr=err))

    def need(i, pattern, what):
        if not wait_for(lambda: re.search(pattern, log_of(i)), until):
            failures.append("%s's log lacks %s" % (sides[i][0], what))
            return False
        return True

    try:
        lobby_port = wait_for(lambda: read(port_file).strip(), time.time() + 20)
        if not lobby_port:
            failures.append("the lobby stand-in did not start")
            return 1
        start("alpha", {"OMBREL_ROOM2_CREATE": "1"})
        created = wait_for(lambda: re.search(r"created room ([A-Z0-9]{3}-[A-Z0-9]{3})", log_of(0)), until)
        if not created:
            failures.append("alpha's log lacks 'created room'")
        else:
            start("beta", {"OMBREL_ROOM2_ENTER": created.group(1), "OMBREL_ROOM2_LEAVE_AT": "1500"})
            if need(1, r"Rooms 2: at the table with ALPHA", "the seat") and \
                    need(1, r"Rooms 2: connected with ALPHA: started", "'connected with ALPHA: started'"):
                start("gamma", {"OMBREL_ROOM2_ENTER": created.group(1), "OMBREL_ROOM2_WATCH": "1"})
                need(2, r"online: \(test\) Watch", "the watch press")
                need(2, r"watching ALPHA vs BETA", "the watched match's start")
                need(2, r"watching: frame \d+ of the lobby's \d+, [^,]+, [1-9]\d* of the players' hashes matched",
                     "a status line with a hash matched")
                if need(1, r"\(test\) Leave room", "its leave"):
                    need(0, r"the other player's no longer at the table|the session with BETA ended",
                         "the guest's leaving")
                    need(2, r"Rooms 2: at the table with ALPHA", "the third one seated")
                    if "out of step" in log_of(2):
                        failures.append("gamma's watch went out of step")
        for p in procs:
            p.terminate()
        for p in procs:
            try:
                p.wait(timeout=max(5, until + 30 - time.time()))
            except subprocess.TimeoutExpired:
                failures.append("a program did not quit")
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        lobby.terminate()
        try:
            lobby.wait(timeout=10)
        except subprocess.TimeoutExpired:
            lobby.kill()
            lobby.wait()
        lobby_err.close()
        if failures:
            for i in range(len(procs)):
                sys.stderr.write("---- %s's log ----\n%s\n" % (sides[i][0], log_of(i)[-6000:]))
            sys.stderr.write("---- the stand-in ----\n%s\n" % read(os.path.join(work, "lobby.txt"))[-3000:])
            for f in failures:
                sys.stderr.write("FAILED: %s\n" % f)
    if failures:
        return 1
    print("three programs at one table: seated, started, watched from the line, the guest left, the third seated")
    return 0


def rooms2_rejoin(args):
    """Two programs at one table: beta's program is killed (SIGKILL) during the
    match; once alpha's replay of it has failed to get going, beta is started
    again on the same data folder, so it enters the room again with its kept
    place; the next match must be played by the two."""
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    port_file = os.path.join(work, "lobby.port")
    lobby_err = open(os.path.join(work, "lobby.txt"), "w")
    lobby = tied.popen([sys.executable, args.lobby, "--listen", "127.0.0.1:0", "--port-file", port_file,
                        "--table"], stdout=subprocess.DEVNULL, stderr=lobby_err)
    procs, sides, failures = [], [], []
    until = time.time() + 240

    def log_of(i, run=None):
        name, side, data = sides[i]
        return read(os.path.join(data, "log.txt")) + read(os.path.join(side, run or "stderr.txt"))

    def launch(i, extra, err_name="stderr.txt"):
        name, side, data = sides[i]
        env = side_env(side, data, dict(extra, VF_LOBBY="http://127.0.0.1:%s" % lobby_port,
                                        OMBREL_ROOM2_READY="now", VF3_TEST_LOCAL_IP="127.0.0.1"))
        err = open(os.path.join(side, err_name), "w")
        procs.append(tied.popen([args.program, "--window", zip_path], env=env, stdout=subprocess.DEVNULL,
                                stderr=err))

    def need(test, what):
        if not wait_for(test, until):
            failures.append(what)
            return False
        return True

    try:
        lobby_port = wait_for(lambda: read(port_file).strip(), time.time() + 20)
        if not lobby_port:
            failures.append("the lobby stand-in did not start")
            return 1
        for name in ("alpha", "beta"):
            side, data, _ = make_side(work, name, 0x11 * (len(sides) + 1))
            sides.append((name, side, data))
        launch(0, {"OMBREL_ROOM2_CREATE": "1"})
        created = wait_for(lambda: re.search(r"created room ([A-Z0-9]{3}-[A-Z0-9]{3})", log_of(0)), until)
        if not created:
            failures.append("alpha's log lacks 'created room'")
        else:
            code = created.group(1)
            launch(1, {"OMBREL_ROOM2_ENTER": code})
            if need(lambda: "Rooms 2: connected with ALPHA: started" in log_of(1), "beta's first match") and \
                    need(lambda: re.search(r"online: frame [1-9]", log_of(0)), "alpha's first statistics"):
                procs[1].kill()
                procs[1].wait()
                started = log_of(0).count("Rooms 2: connected with BETA: started")
                # Alpha's session stops answering, its replay never gets
                # going and a second "disconnect" is told: then beta comes back.
                need(lambda: "Rooms 2: the session not going for 30 s" in log_of(0),
                     "alpha telling its replayed match did not get going")
                launch(1, {"OMBREL_ROOM2_ENTER": code}, "stderr-again.txt")
                need(lambda: "Rooms 2: a membership of this room from before" in log_of(1, "stderr-again.txt"),
                     "beta, started again, asking for its place back")
                need(lambda: "Rooms 2: connected with ALPHA: started" in log_of(1, "stderr-again.txt"),
                     "beta's next match after it came back")
                need(lambda: log_of(0).count("Rooms 2: connected with BETA: started") > started,
                     "alpha's next match with beta")
                if "out of step" in log_of(0):
                    failures.append("alpha's match went out of step")
        for p in procs:
            if p.poll() is None:
                p.terminate()
        for p in procs:
            try:
                p.wait(timeout=max(5, until + 30 - time.time()))
            except subprocess.TimeoutExpired:
                failures.append("a program did not quit")
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        lobby.terminate()
        try:
            lobby.wait(timeout=10)
        except subprocess.TimeoutExpired:
            lobby.kill()
            lobby.wait()
        lobby_err.close()
        if failures:
            sys.stderr.write("---- alpha's log ----\n%s\n" % log_of(0)[-6000:])
            if len(sides) > 1:
                sys.stderr.write("---- beta's first run ----\n%s\n" % log_of(1)[-4000:])
                sys.stderr.write("---- beta's second run ----\n%s\n" % log_of(1, "stderr-again.txt")[-4000:])
            sys.stderr.write("---- the stand-in ----\n%s\n" % read(os.path.join(work, "lobby.txt"))[-3000:])
            for f in failures:
                sys.stderr.write("FAILED: %s\n" % f)
    if failures:
        return 1
    print("the guest's program killed mid-match and started again: the pair played the next match")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["address", "late", "rooms2", "rooms2_table", "rooms2_rejoin", "x11-browser",
                                     "x11-screens", "x11-rooms", "x11-table", "watch"])
    ap.add_argument("--program", required=True)
    ap.add_argument("--set", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--lobby", help="the lobby stand-in (rooms2)")
    args = ap.parse_args()
    if args.mode == "x11-browser":
        return x11_browser(args)
    if args.mode == "x11-screens":
        return x11_screens(args)
    if args.mode == "x11-rooms":
        return x11_rooms(args)
    if args.mode == "x11-table":
        return x11_table(args)
    if args.mode == "watch":
        import lobby_programs
        return lobby_programs.meet(args)
    if args.mode == "rooms2":
        return rooms2(args)
    if args.mode == "rooms2_table":
        return rooms2_table(args)
    if args.mode == "rooms2_rejoin":
        return rooms2_rejoin(args)
    return address(args) if args.mode == "address" else late(args)


if __name__ == "__main__":
    sys.exit(main())
