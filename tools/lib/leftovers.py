#!/usr/bin/env python3
"""Names, ends and fails on processes a test run left behind.

    leftovers.py --stage NAME --token T --root DIR [--grace S]

A process counts as the tests' when its environment holds QV_TEST_RUN=T
(tools/test sets it for everything it starts; children inherit it), or
when its command line names a path under DIR/build*/tests/ (a helper that
was given an environment of its own) and it was left: it, or the run of
such processes it descends from, lost the parent that started it and was
taken in by process 1 or a subreaper, both ancestors of this check (or it
is the child of one of them, as tools/test's own commands are). A compiler
that a build of another tree is running in the same checkout names such
paths too, but its build still runs it. This process, its ancestors and
zombies are passed over. Each one found is named, sent SIGTERM, and SIGKILL when it
is still there after the grace time; the exit status is then 1, else 0.
"""
import argparse
import os
import re
import signal
import sys
import time


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def state(pid):
    stat = read("/proc/%d/stat" % pid)
    at = stat.rfind(b")")
    return stat[at + 2:at + 3] if at >= 0 else b""


def parent(pid):
    stat = read("/proc/%d/stat" % pid)
    at = stat.rfind(b")")
    try:
        return int(stat[at + 2:].split()[1])
    except (IndexError, ValueError):
        return 0


def ancestors():
    seen = set()
    pid = os.getpid()
    while pid > 1 and pid not in seen:
        seen.add(pid)
        pid = parent(pid)
    return seen


def found(token, root):
    marker = b"QV_TEST_RUN=" + os.fsencode(token) if token else None
    under = re.compile(rb"(^|\0|=)" + re.escape(os.fsencode(root)) + rb"/build[^/\0]*/tests/") if root else None
    relative = re.compile(rb"(^|\0|=)(\./)?build[^/\0]*/tests/")

    def names_the_tree(pid):
        cmdline = read("/proc/%d/cmdline" % pid)
        if under is None:
            return False
        if under.search(cmdline):
            return True
        if relative.search(cmdline):
            try:
                return os.path.realpath("/proc/%d/cwd" % pid) == os.path.realpath(root)
            except OSError:
                pass
        return False

    skip = ancestors()

    def left(pid):
        seen = set()
        while pid > 1 and pid not in seen:
            seen.add(pid)
            up = parent(pid)
            if up <= 1 or up in skip:
                return True
            if not names_the_tree(up):
                return False
            pid = up
        return False

    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        pid = int(name)
        if pid in skip or state(pid) in (b"Z", b"X", b""):
            continue
        hit = marker is not None and marker in read("/proc/%d/environ" % pid).split(b"\0")
        if not hit:
            hit = names_the_tree(pid) and left(pid)
        if hit:
            cmdline = read("/proc/%d/cmdline" % pid)
            yield pid, cmdline.replace(b"\0", b" ").decode(errors="replace").strip()


def gone(pid):
    return state(pid) in (b"Z", b"X", b"")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--stage", default="the tests")
    ap.add_argument("--token", default=os.environ.get("QV_TEST_RUN", ""))
    ap.add_argument("--root", default="")
    ap.add_argument("--grace", type=float, default=5)
    a = ap.parse_args()
    if not a.token and not a.root:
        ap.error("give --token or --root")
    left = list(found(a.token, os.path.realpath(a.root) if a.root else ""))
    if not left:
        return 0
    for pid, cmdline in left:
        print("left running after %s: pid %d: %s" % (a.stage, pid, cmdline), file=sys.stderr)
    for pid, _ in left:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    until = time.time() + a.grace
    while time.time() < until and not all(gone(pid) for pid, _ in left):
        time.sleep(0.05)
    for pid, _ in left:
        if not gone(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
    print("%d process(es) left running after %s were ended; that is a failure" % (len(left), a.stage),
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
