#!/usr/bin/env python3
"""tests/support/xvfb_run.py, which the tests run in place of xvfb-run: the
command's exit status, the screen the server arguments ask for, a display
with access control that the command may use, and several at once each on
a display of its own.

    xvfb_run_test.py tests/support/xvfb_run.py
"""
import os
import subprocess
import sys
import unittest

RUN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "xvfb_run.py")


def run(*args, **kw):
    return subprocess.run([sys.executable, RUN] + list(args), capture_output=True, text=True, timeout=60, **kw)


class XvfbRun(unittest.TestCase):
    def test_the_commands_status_and_screen(self):
        out = run("-a", "-s", "-screen 0 640x480x24", "sh", "-c", "xdotool getdisplaygeometry; exit 3")
        self.assertEqual(out.returncode, 3, out.stderr)
        self.assertEqual(out.stdout.strip(), "640 480")
        out = run("--server-args=-screen 0 800x600x24", "--", "xdotool", "getdisplaygeometry")
        self.assertEqual((out.returncode, out.stdout.strip()), (0, "800 600"), out.stderr)

    def test_only_the_command_may_use_its_display(self):
        out = run("-a", "sh", "-c", "XAUTHORITY=/nonexistent xdotool getdisplaygeometry")
        self.assertNotEqual(out.returncode, 0, out.stdout)

    def test_side_by_side_on_displays_of_their_own(self):
        runs = [subprocess.Popen([sys.executable, RUN, "-a", "sh", "-c",
                                  "echo $DISPLAY; sleep 2; xdotool getdisplaygeometry"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(4)]
        outs = [p.communicate(timeout=60) for p in runs]
        for p, (out, err) in zip(runs, outs):
            self.assertEqual(p.returncode, 0, err)
        displays = [out.split()[0] for out, _ in outs]
        self.assertEqual(len(set(displays)), 4, displays)

    def test_an_unknown_option_is_refused(self):
        out = run("--frobnicate", "true")
        self.assertNotEqual(out.returncode, 0)
        self.assertIn("unknown option --frobnicate", out.stderr)


if __name__ == "__main__":
    unittest.main()
