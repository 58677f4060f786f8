#!/usr/bin/env python3
"""tools/lib/leftovers.py, the check tools/test runs after each stage: it
finds what a test left running by the run's mark in the environment or by a
command line under the checkout's build*/tests/ whose starter is gone,
names it, ends it (SIGKILL for one that ignores SIGTERM) and fails; it
leaves every other process alone, a compiler of a build still running in
the checkout too.

    leftovers_test.py tools/lib/leftovers.py
"""
import os
import json
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CHECK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "lib", "leftovers.py")
SLEEPER = "import signal, sys, time\nif 'deaf' in sys.argv: signal.signal(signal.SIGTERM, signal.SIG_IGN)\n" \
          "print('up', flush=True)\ntime.sleep(120)\n"
# Starts the sleeper (its command line as JSON, so that this one's names no
# path) and prints its pid; then waits for it, as a build waits for its
# compiler, or ends, leaving it to process 1.
MIDDLE = "import json, subprocess, sys\n" \
         "p = subprocess.Popen(json.loads(sys.argv[2]), stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)\n" \
         "assert p.stdout.readline() == b'up\\n'\nprint(p.pid, flush=True)\n" \
         "if sys.argv[1] == 'wait':\n    p.wait()\n"


class Leftovers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qv_leftovers_")
        self.token = "leftovers-test-%d-%d" % (os.getpid(), time.monotonic_ns())
        self.procs = []
        self.pids = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    def start(self, *words, token=None, cwd=None):
        env = {k: v for k, v in os.environ.items() if k != "QV_TEST_RUN"}
        if token:
            env["QV_TEST_RUN"] = token
        p = subprocess.Popen([sys.executable, "-c", SLEEPER] + list(words), env=env, cwd=cwd,
                             stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(p.stdout.readline(), b"up\n")
        self.procs.append(p)
        return p

    def start_under(self, *words, then):
        """The sleeper as the child of a process that waits for it or ends
        at once ('wait', 'exit'); returns the sleeper's pid."""
        env = {k: v for k, v in os.environ.items() if k != "QV_TEST_RUN"}
        p = subprocess.Popen([sys.executable, "-c", MIDDLE, then, json.dumps([sys.executable, "-c", SLEEPER] +
                                                                             list(words))],
                             env=env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        pid = int(p.stdout.readline())
        self.pids.append(pid)
        if then == "wait":
            self.procs.append(p)
        else:
            p.wait()
        return pid

    def running(self, pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
        except OSError:
            return False

    def check(self, grace=5):
        env = {k: v for k, v in os.environ.items() if k != "QV_TEST_RUN"}
        out = subprocess.run([sys.executable, CHECK, "--stage", "the stage", "--token", self.token,
                              "--root", self.root, "--grace", str(grace)], env=env, capture_output=True,
                             text=True, timeout=60)
        return out.returncode, out.stderr

    def test_each_kind_of_leftover_is_named_ended_and_fails_the_run(self):
        build_tests = os.path.join(self.root, "build-asan", "tests", "turn")
        os.makedirs(build_tests)
        cases = [
            ("marked by the run", lambda: self.start(token=self.token)),
            ("an absolute path under build*/tests/", lambda: self.start("-c", build_tests + "/turn.conf")),
            ("an option naming one", lambda: self.start("--work=" + build_tests)),
            ("a relative path from the checkout", lambda: self.start("build/tests/x", cwd=self.root)),
            ("one that ignores SIGTERM", lambda: self.start("deaf", token=self.token)),
            ("one whose starter is gone", lambda: self.start_under("-c", build_tests + "/turn.conf", then="exit")),
        ]
        for what, start in cases:
            with self.subTest(what):
                p = start()
                pid = p if isinstance(p, int) else p.pid
                rc, err = self.check(grace=0.5)
                self.assertEqual(rc, 1, err)
                self.assertIn("left running after the stage: pid %d:" % pid, err)
                self.assertIn("1 process(es) left running", err)
                if isinstance(p, int):
                    until = time.time() + 10
                    while self.running(pid) and time.time() < until:
                        time.sleep(0.05)
                    self.assertFalse(self.running(pid), "pid %d still runs after the check" % pid)
                else:
                    self.assertIsNotNone(self.reaped(p), "pid %d still runs after the check" % p.pid)

    def test_others_are_left_alone(self):
        others = [
            self.start(token=self.token + "-another-run"),
            self.start("-c", os.path.join(self.root + "-elsewhere", "build", "tests", "turn.conf")),
            self.start("-c", os.path.join(self.root, "tests", "turn.conf")),
            self.start("build/tests/x"),  # relative, but not from the checkout
        ]
        # A compiler of another tree's build in the checkout: its build runs on.
        compiler = self.start_under("-o", os.path.join(self.root, "build-asan", "tests", "x.o"), then="wait")
        rc, err = self.check()
        self.assertEqual((rc, err), (0, ""))
        for p in others:
            self.assertIsNone(p.poll())
        self.assertTrue(self.running(compiler))

    def test_all_at_once(self):
        ps = [self.start(token=self.token) for _ in range(3)]
        rc, err = self.check()
        self.assertEqual(rc, 1)
        self.assertIn("3 process(es)", err)
        for p in ps:
            self.assertIsNotNone(self.reaped(p))

    def reaped(self, p):
        try:
            return p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            return None


if __name__ == "__main__":
    unittest.main()
