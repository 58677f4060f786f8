#!/usr/bin/env python3
"""xvfb-run for the tests: runs a command on an Xvfb display of its own.

    xvfb_run.py [-a] [-n N] [-s "SERVER ARGS"] [-e FILE] [-w S] [-f FILE] COMMAND [ARGS...]

The options are xvfb-run's. Without -n, Xvfb picks a free display itself
(-displayfd), so tests that run side by side never race for one as
xvfb-run -a can. Xvfb and the command are tied to this process
(tests/support/tied.py): when the test runner kills it at a time-out,
neither is left running. The exit status is the command's.
cmake/quorvane.cmake puts this in place of xvfb-run for every test that
finds QV_XVFB_RUN.
"""
import os
import secrets
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tied  # noqa: E402

USAGE = "usage: xvfb_run.py [-a] [-n N] [-s ARGS] [-e FILE] [-w S] [-f FILE] COMMAND [ARGS...]"


def parse(argv):
    opts = {"server": ["-screen", "0", "1280x1024x24"], "num": None, "errors": os.devnull, "auth": None}
    i = 0
    takes = {"-n": "num", "--server-num": "num", "-s": "server", "--server-args": "server",
             "-e": "errors", "--error-file": "errors", "-f": "auth", "--auth-file": "auth",
             "-w": None, "--wait": None, "-p": None, "--xauth-protocol": None}
    while i < len(argv) and argv[i].startswith("-"):
        word = argv[i]
        if word == "--":
            i += 1
            break
        name, eq, value = word.partition("=")
        if name in ("-a", "--auto-servernum", "-l", "--listen-tcp"):
            i += 1
            continue
        if name not in takes:
            sys.exit("xvfb_run.py: unknown option %s\n%s" % (word, USAGE))
        if not eq:
            i += 1
            if i >= len(argv):
                sys.exit("xvfb_run.py: %s needs a value\n%s" % (word, USAGE))
            value = argv[i]
        key = takes[name]
        if key == "server":
            opts["server"] = shlex.split(value)
        elif key:
            opts[key] = value
        i += 1
    if i >= len(argv):
        sys.exit(USAGE)
    return opts, argv[i:]


def main():
    opts, command = parse(sys.argv[1:])
    work = tempfile.mkdtemp(prefix="qv_xvfb_")
    auth = opts["auth"] or os.path.join(work, "Xauthority")
    cookie = secrets.token_hex(16)
    xauth = shutil.which("xauth")
    server = list(opts["server"])
    if xauth:
        # Xvfb reads every cookie of the file at its start, whatever display
        # an entry names; the client's entry follows once the display is known.
        add_cookie(xauth, auth, ":0", cookie)
        server += ["-auth", auth]
    errors = open(opts["errors"], "a")
    xvfb = program = None
    try:
        if opts["num"] is not None:
            display = int(opts["num"])
            xvfb = tied.popen(["Xvfb", ":%d" % display, "-nolisten", "tcp"] + server, stdout=errors, stderr=errors)
            if not wait_for_socket(display, xvfb):
                sys.stderr.write("xvfb_run.py: Xvfb did not start on :%d\n" % display)
                return 1
        else:
            try:
                xvfb, display = tied.xvfb(server, stdout=errors, stderr=errors)
            except RuntimeError as e:
                sys.stderr.write("xvfb_run.py: %s\n" % e)
                return 1
        env = dict(os.environ, DISPLAY=":%d" % display)
        if xauth:
            add_cookie(xauth, auth, ":%d" % display, cookie)
            env["XAUTHORITY"] = auth
        program = tied.popen(command, env=env, stdin=None)

        def forward(signum, frame):
            program.send_signal(signum)
        for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(s, forward)
        return program.wait()
    finally:
        tied.stop(program)
        tied.stop(xvfb)
        errors.close()
        shutil.rmtree(work, ignore_errors=True)


def add_cookie(xauth, auth, display, cookie):
    subprocess.run([xauth, "-q", "-f", auth, "add", display, ".", cookie], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)


def wait_for_socket(display, proc):
    until = time.time() + 30
    while time.time() < until and proc.poll() is None:
        if os.path.exists("/tmp/.X11-unix/X%d" % display):
            return True
        time.sleep(0.05)
    return False


if __name__ == "__main__":
    code = main()
    sys.exit(code if code >= 0 else 128 - code)
