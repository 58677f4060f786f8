#!/usr/bin/env python3
"""tools/lib/leftovers.py, the check tools/test runs after each stage: it
finds what a test left running by the run's mark in the environment or by a
command line under the checkout's build*/tests/, names it, ends it (SIGKILL
for one that ignores SIGTERM) and fails; it leaves every other process alone.

    leftovers_test.py tools/lib/leftovers.py
"""
import os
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


class Leftovers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="qv_leftovers_")
        self.token = "leftovers-test-%d-%d" % (os.getpid(), time.monotonic_ns())
        self.procs = []

    def tearDown(self):
        for p in self.procs:
            if p.poll() is None:
                p.kill()
            p.wait()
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
        ]
        for what, start in cases:
            with self.subTest(what):
                p = start()
                rc, err = self.check(grace=0.5)
                self.assertEqual(rc, 1, err)
                self.assertIn("left running after the stage: pid %d:" % p.pid, err)
                self.assertIn("1 process(es) left running", err)
                self.assertIsNotNone(self.reaped(p), "pid %d still runs after the check" % p.pid)

    def test_others_are_left_alone(self):
        others = [
            self.start(token=self.token + "-another-run"),
            self.start("-c", os.path.join(self.root + "-elsewhere", "build", "tests", "turn.conf")),
            self.start("-c", os.path.join(self.root, "tests", "turn.conf")),
            self.start("build/tests/x"),  # relative, but not from the checkout
        ]
        rc, err = self.check()
        self.assertEqual((rc, err), (0, ""))
        for p in others:
            self.assertIsNone(p.poll())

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
