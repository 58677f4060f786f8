"""Helper processes that end with the test that started them.

A test's driver starts coturn, the lobby stand-in, Xvfb and the programs;
on a pass or a failure it stops them itself, but when the test runner kills
the driver (a time-out sends SIGKILL) nothing of the driver runs any more.
Every child started here asks the kernel for SIGKILL once its parent is gone
(PR_SET_PDEATHSIG), so that path leaves nothing behind either.

    proc = tied.popen(argv, ...)      subprocess.Popen's arguments
    tied.stop(proc)                   SIGTERM, SIGKILL after a grace time
    xvfb, display = tied.xvfb(["-screen", "0", "1280x720x24", ...])

The death signal follows the thread that forked the child: start helpers
from the driver's main thread.
"""
import ctypes
import os
import select
import signal
import subprocess
import time

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def tie_to_parent(parent):
    """In a forked child: end with `parent`, or at once if it is already gone."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    if os.getppid() != parent:
        os._exit(1)


def popen(argv, **kw):
    parent = os.getpid()
    then = kw.pop("preexec_fn", None)

    def child():
        tie_to_parent(parent)
        if then:
            then()
    kw.setdefault("stdin", subprocess.DEVNULL)
    return subprocess.Popen(argv, preexec_fn=child, **kw)


def stop(proc, grace=5):
    """Ends `proc` (SIGTERM, then SIGKILL after `grace` seconds) and reaps it."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def xvfb(server_args, bound=30, **kw):
    """Starts Xvfb on a display it picks itself (-displayfd), so that tests
    running side by side never race for one. Returns (process, display
    number); raises RuntimeError when it does not come up in `bound` s."""
    r, w = os.pipe()
    try:
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        proc = popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp"] + list(server_args), pass_fds=(w,), **kw)
        os.close(w)
        w = -1
        got = b""
        until = time.time() + bound
        while not got.endswith(b"\n"):
            left = until - time.time()
            if left <= 0 or not select.select([r], [], [], left)[0]:
                break
            part = os.read(r, 16)
            if not part:
                break
            got += part
        if not got.endswith(b"\n"):
            stop(proc)
            raise RuntimeError("Xvfb did not name its display in %d s" % bound)
        return proc, int(got)
    finally:
        os.close(r)
        if w >= 0:
            os.close(w)
