#!/usr/bin/env python3
"""Runs two programs that meet through the lobby stand-in over loopback.

  lobby_programs.py room|random|watch --program build/quorvane --set build/tests/net-set --work DIR

The lobby is tools/lobby/lobby.py and the relay coturn with time-limited
credentials (tests/net/turn_fixture.py --auth-secret), which /v1/turn names.
room: the first program hosts with a room code the lobby chooses
(OMBREL_HOST_CODE empty) and the second joins it (OMBREL_JOIN_CODE) once the
stand-in's test state shows the room open. random: both enter the random pool
(OMBREL_RANDOM=1), the second once the first holds a ticket. Both programs
name this machine 127.0.0.1 (VF3_TEST_LOCAL_IP) and ask no STUN server; every
data folder sets update_check = 0. Both must exit 0, log the match's start and
statistics lines and no "out of step", and keep their own sram.bin.
watch: the room-code pair, then a third program watches their match by the
room's watch code (OMBREL_WATCH), read from the stand-in's watch state once
the match has begun; it must exit 0, log catching up and two status lines or
more, with some of the players' hashes matched, and no log may have "out of
step"; once caught up it says whom it watches ("online: Watching HOST vs
GUEST") and plays their sound: its sound pairs a field (the quit's line)
at least half the host's.
Everything started here is stopped by its pid, also when a step fails.
"""
import argparse
import http.client
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import tied  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import programs  # noqa: E402  (the address driver: its sides, environment and limits)

OPEN_WAIT_S = 90
WATCH_FIELDS = 1200
SOUND = re.compile(r"quitting: done \(\d+ pictures shown, (\d+) sound pairs\)")
MATCHED = re.compile(r"watching: frame \d+ of the lobby's \d+, [0-9.]+ s behind, ([0-9]+) of the players' hashes matched")


def read_int(path, deadline):
    while time.time() < deadline:
        try:
            with open(path) as f:
                return int(f.read())
        except (OSError, ValueError):
            time.sleep(0.05)
    return 0


class Services:
    """The stand-in and coturn, each stopped by its own pid."""

    def __init__(self, work):
        self.lobby_dir = os.path.join(work, "lobby")
        self.turn_dir = os.path.join(work, "turn")
        self.fixture = os.path.join(HERE, "..", "net", "turn_fixture.py")
        self.lobby = None
        self.turn_started = False
        self.port = 0
        os.makedirs(self.lobby_dir)

    def start(self):
        if subprocess.call([sys.executable, self.fixture, "start", self.turn_dir, "--auth-secret"]) != 0:
            raise RuntimeError("coturn did not start")
        self.turn_started = True
        turn_port = read_int(os.path.join(self.turn_dir, "port"), time.time() + 5)
        if not turn_port:
            raise RuntimeError("coturn wrote no port")
        port_file = os.path.join(self.lobby_dir, "port")
        err = open(os.path.join(self.lobby_dir, "stderr.txt"), "w")
        self.lobby = tied.popen(
            [sys.executable, os.path.join(HERE, "..", "..", "tools", "lobby", "lobby.py"),
             "--listen", "127.0.0.1:0", "--port-file", port_file,
             "--pid-file", os.path.join(self.lobby_dir, "pid"), "--test-control", "--hold-ms", "200",
             "--turn", "127.0.0.1:%d" % turn_port,
             "--turn-secret-file", os.path.join(self.turn_dir, "secret")],
            stdout=subprocess.DEVNULL, stderr=err)
        err.close()
        self.port = read_int(port_file, time.time() + 10)
        if not self.port:
            raise RuntimeError("the stand-in did not start")

    def state(self):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            c.request("GET", "/_test/state")
            return json.loads(c.getresponse().read())
        finally:
            c.close()

    def watched_code(self):
        """The watch code whose match has begun, or ""."""
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            c.request("GET", "/_test/watch_state")
            codes = json.loads(c.getresponse().read()).get("codes", {})
        finally:
            c.close()
        return next((code for code, w in codes.items() if w.get("match") and w.get("frames", 0) > 0), "")

    def stop(self):
        if self.lobby is not None:
            self.lobby.terminate()
            try:
                self.lobby.wait(10)
            except subprocess.TimeoutExpired:
                self.lobby.kill()
                self.lobby.wait()
        if self.turn_started:
            subprocess.call([sys.executable, self.fixture, "stop", self.turn_dir])


def first_is_waiting(mode, state):
    """The joiner's cue: the room code once the room is open, or "pool"."""
    if mode in ("room", "watch"):
        return next((c for c, r in state.get("lobby_rooms", {}).items() if r.get("open")), "")
    return "pool" if state.get("tickets", 0) > 0 else ""


def meet(args):
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    zip_path = os.path.join(os.path.abspath(args.set), "vf4cart.zip")
    services = Services(work)
    procs = []
    failures = []
    sides = []
    for name, fill in (("host", 0x5A), ("guest", 0xA5)):
        side, data, sram = programs.make_side(work, name, fill)
        sides.append([name, side, data, sram, {}])

    def launch(entry, extra, fields=programs.FIELDS):
        name, side, data, _, _ = entry
        entry[4] = dict(extra, VF_LOBBY="http://127.0.0.1:%d" % services.port, VF3_TEST_LOCAL_IP="127.0.0.1")
        with open(os.path.join(side, "stderr.txt"), "w") as err:
            procs.append(tied.popen([args.program, "--window", "--fields", str(fields), zip_path],
                                    env=programs.side_env(side, data, entry[4]),
                                    stdout=subprocess.DEVNULL, stderr=err))

    pair_mode = "random" if args.mode == "random" else "room"
    try:
        services.start()
        launch(sides[0], {"OMBREL_HOST_CODE": ""} if pair_mode == "room" else {"OMBREL_RANDOM": "1"})
        until = time.time() + OPEN_WAIT_S
        cue = ""
        while time.time() < until and not cue and procs[0].poll() is None:
            cue = first_is_waiting(args.mode, services.state())
            if not cue:
                time.sleep(0.1)
        if not cue:
            raise RuntimeError("the first program never waited in the lobby")
        launch(sides[1], {"OMBREL_JOIN_CODE": cue} if pair_mode == "room" else {"OMBREL_RANDOM": "1"})
        if args.mode == "watch":
            until = time.time() + OPEN_WAIT_S
            code = ""
            while time.time() < until and not code and procs[0].poll() is None:
                code = services.watched_code()
                if not code:
                    time.sleep(0.1)
            if not code:
                raise RuntimeError("the players' match was never published for watching")
            side, data, sram = programs.make_side(work, "watcher", 0x3C)
            sides.append(["watcher", side, data, sram, {}])
            launch(sides[2], {"OMBREL_WATCH": code}, WATCH_FIELDS)
        until = time.time() + programs.LIMIT_S
        for p in procs:
            try:
                p.wait(timeout=max(1, until - time.time()))
            except subprocess.TimeoutExpired:
                failures.append("a program did not end in %d s" % programs.LIMIT_S)
                break
    except (RuntimeError, OSError, ValueError) as e:
        failures.append(str(e))
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        services.stop()
    pairs = {}
    for (name, side, data, sram, _), p in zip(sides, procs):
        log = programs.read(os.path.join(data, "log.txt")) + programs.read(os.path.join(side, "stderr.txt"))
        found = SOUND.findall(log)
        pairs[name] = int(found[-1]) if found else 0
        if p.returncode != 0:
            failures.append("%s exited %s" % (name, p.returncode))
        if name == "watcher":
            if "watching: caught up" not in log:
                failures.append("the watcher never caught up")
            status = [int(m.group(1)) for m in MATCHED.finditer(log)]
            if len(status) < 2:
                failures.append("the watcher logged %d status lines, not two or more" % len(status))
            if not any(n > 0 for n in status):
                failures.append("the watcher's status lines show none of the players' hashes matched")
            if "online: Watching HOST vs GUEST" not in log:
                failures.append("the watcher never said whom it watches")
            # The catch-up runs unheard; the rest of the watch is heard.
            host_rate = pairs.get("host", 0) / programs.FIELDS
            if pairs["watcher"] < host_rate * WATCH_FIELDS / 2:
                failures.append("the watcher played %d sound pairs in %d fields, the host %d in %d" %
                                (pairs["watcher"], WATCH_FIELDS, pairs.get("host", 0), programs.FIELDS))
        else:
            for want in ("online: Playing ", "online: frame "):
                if want not in log:
                    failures.append("%s's log lacks '%s'" % (name, want))
        if "out of step" in log:
            failures.append("%s's match went out of step" % name)
        try:
            with open(os.path.join(data, "vf4cart", "sram.bin"), "rb") as f:
                kept = f.read() == sram
        except OSError:
            kept = False
        if not kept:
            failures.append("%s's sram.bin is not its own afterwards" % name)
        if failures:
            sys.stderr.write("---- %s's log ----\n%s\n" % (name, log[-6000:]))
    if (len(procs) < 2 or args.mode == "watch") and failures:
        sys.stderr.write("---- the stand-in ----\n%s\n" % programs.read(os.path.join(services.lobby_dir, "stderr.txt"))[-3000:])
    if failures:
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    if args.mode == "watch":
        print("two programs played through the lobby and a third watched their match in step")
        return 0
    print("both programs met through the lobby, played their match and kept their own backup")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["room", "random", "watch"])
    ap.add_argument("--program", required=True)
    ap.add_argument("--set", required=True)
    ap.add_argument("--work", required=True)
    return meet(ap.parse_args())


if __name__ == "__main__":
    sys.exit(main())
