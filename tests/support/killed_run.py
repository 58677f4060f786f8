#!/usr/bin/env python3
"""Kills a test's driver as the test runner does at a time-out, and fails
when anything the driver started is left running.

    killed_run.py --expect NAME[,NAME...] [--bound S] -- COMMAND [ARGS...]

COMMAND runs with a mark of its own in its environment (QV_TEST_RUN, which
every process it starts inherits). Once a process of each NAME runs with
that mark (NAME is the base name of its program, or of its script under
Python: turnserver, lobby.py, quorvane, Xvfb), COMMAND alone gets SIGKILL.
Within 10 s nothing with the mark may be left; what is left is named and
ended, and the exit status is 1.
"""
import argparse
import os
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "lib"))
import leftovers  # noqa: E402
import tied  # noqa: E402


def running(token):
    """{pid: its program's name} of the marked processes; a script's name
    for a Python interpreter."""
    out = {}
    for pid, _ in leftovers.found(token, ""):
        words = [os.path.basename(w.decode(errors="replace"))
                 for w in leftovers.read("/proc/%d/cmdline" % pid).split(b"\0") if w]
        if words:
            out[pid] = words[1] if words[0].startswith("python") and len(words) > 1 else words[0]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--expect", required=True)
    ap.add_argument("--bound", type=float, default=120)
    ap.add_argument("command", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    command = a.command[1:] if a.command[:1] == ["--"] else a.command
    if not command:
        ap.error("no command")
    names = [n for n in a.expect.split(",") if n]
    token = "killed-run-%d-%d" % (os.getpid(), time.monotonic_ns())
    driver = tied.popen(command, env=dict(os.environ, QV_TEST_RUN=token))
    until = time.time() + a.bound
    missing = names
    while True:
        seen = running(token)
        seen.pop(driver.pid, None)
        missing = [n for n in names if n not in seen.values()]
        if not missing or driver.poll() is not None or time.time() > until:
            break
        time.sleep(0.05)
    if missing:
        tied.stop(driver)
        for pid, _ in leftovers.found(token, ""):
            os.kill(pid, signal.SIGKILL)
        why = "ended (status %s)" % driver.returncode if driver.returncode is not None else \
            "ran %d s" % a.bound
        print("FAILED: the driver %s before %s ran" % (why, ", ".join(missing)), file=sys.stderr)
        return 1
    helpers = len(seen)
    driver.kill()
    driver.wait()
    until = time.time() + 10
    left = []
    while time.time() < until:
        left = list(leftovers.found(token, ""))
        if not left:
            break
        time.sleep(0.05)
    if left:
        for pid, cmdline in left:
            print("FAILED: left running after the driver was killed: pid %d: %s" % (pid, cmdline), file=sys.stderr)
            os.kill(pid, signal.SIGKILL)
        return 1
    print("the driver was killed with %d processes of its own running (%s among them); none was left"
          % (helpers, ", ".join(names)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
