#!/usr/bin/env python3
"""Runs two programs against each other over loopback.

  programs.py address --program build/quorvane --set build/tests/net-set --work DIR

x11-browser: the program in an Xvfb window on the lobby stand-in, driven
with xdotool: the Online row's browser shows a listed room's flag, and a
code typed on Enter code enters a Rooms 2 room (tests/online/x11_browser.py).

address: one program hosts by address (OMBREL_HOST=PORT), the other joins it
(OMBREL_JOIN=127.0.0.1:PORT); both play on the net set for a fixed number of
fields and must exit 0, log the match's start and statistics lines and no
"out of step", and keep their own sram.bin. Nothing leaves the machine: the
programs' own address is given as none, no network is probed and every data
folder sets update_check = 0. On any failure both are stopped by their pids.
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import time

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
            procs.append(subprocess.Popen([args.program, "--window", "--fields", str(FIELDS), zip_path],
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
        p = subprocess.Popen([args.program, "--window", "--fields", "120", zip_path], env=env,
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


def x11_browser(args):
    import x11_browser as x11
    # From Resume, up past Quit, Cheats and Controls to Online; the code a
    # Rooms 2 room of the stand-in answers to.
    return x11.run(args, ["Up", "Up", "Up", "Up"], "kxq4m7")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["address", "late", "x11-browser"])
    ap.add_argument("--program", required=True)
    ap.add_argument("--set", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    if args.mode == "x11-browser":
        return x11_browser(args)
    return address(args) if args.mode == "address" else late(args)


if __name__ == "__main__":
    sys.exit(main())
