"""The program in a real X window, sized from what settings.ini remembers.

usage: x11_window.py QUORVANE DEMO_SET WORK

Two runs, each on an Xvfb of its own (a display it picks itself, its
framebuffer kept as an XWD file in -fbdir) with its own data folder (update_check = 0):

- lowered: a screen of 1280 x 800 and a saved window of 16384 x 16384. The
  window opens no larger than the screen, the log says so, the picture is
  drawn in it (the framebuffer is saved as lowered.png in WORK to look at),
  the run stays well below the gigabytes that size would take, and
  settings.ini remembers the size the window had.
- refused: a screen wider than SDL's largest window, 20000 x 1000, and a
  saved window of 16385 x 600, which the screen could show but SDL refuses:
  the program falls back to its default size and forgets the saved one.

Every process it starts is stopped by its pid, also when a step fails, and
ends with this driver when the test runner kills it (tests/support/tied.py).
"""
import os
import resource
import shutil
import subprocess
import sys
import time

# The support folder first: its x11_window is the shared one (this file,
# run as the main script, is not imported under that name).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import tied  # noqa: E402
import x11_window as x  # noqa: E402
from x11_window import WAIT_S, Failure, frame, read  # noqa: E402


def wait_for(what, test, bound=WAIT_S):
    return x.wait_for(what, test, bound, step=0.05)


def lit_in(got, box):
    """Channel values brighter than near-black inside box (x, y, w, h) of
    the frame got."""
    x0, y0, w, h = box
    x0, x1 = max(x0, 0), min(x0 + w, got.width)
    lit = 0
    for y in range(max(y0, 0), min(y0 + h, got.height)):
        row = got.data[y * got.line + x0 * 4:y * got.line + x1 * 4]
        for o in got.offsets:
            lit += sum(1 for v in row[o::4] if v > 40)
    return lit


def stop(proc):
    tied.stop(proc, grace=10)


def geometry(env, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", window], env=env, capture_output=True, text=True,
                         timeout=WAIT_S).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Geometry:"):
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    raise Failure("no geometry for window %s: %r" % (window, out))


def one_run(quorvane, demo, work, name, screen, saved, fields):
    """Runs the program once; returns (status, log, settings.ini, window
    size seen, framebuffer, peak resident kB)."""
    root = os.path.join(work, name)
    shutil.rmtree(root, ignore_errors=True)
    data, fb_dir = os.path.join(root, "data"), os.path.join(root, "fb")
    os.makedirs(data)
    os.makedirs(fb_dir)
    with open(os.path.join(data, "settings.ini"), "w") as f:
        f.write("update_check = 0\nwindow_w = %d\nwindow_h = %d\n" % saved)
    xvfb = program = None
    try:
        try:
            xvfb, display = tied.xvfb(["-screen", "0", screen, "-fbdir", fb_dir])
        except (RuntimeError, OSError) as e:
            raise Failure(str(e))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": root, "DISPLAY": ":%d" % display,
               "VF4_DATA": data, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy", "VF4_CLOCK": "fixed",
               "OMBREL_NO_DIALOGS": "1", "OMBREL_NO_RELAUNCH": "1", "OMBREL_HIDDEN": "1"}
        if "QV_TEST_RUN" in os.environ:  # tools/test's mark of what the tests started
            env["QV_TEST_RUN"] = os.environ["QV_TEST_RUN"]
        program = tied.popen([quorvane, "--interp", "--no-sound", "--window", "--fields", str(fields), demo],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        log_path = os.path.join(data, "log.txt")
        wait_for("the game", lambda: "game: vf4cart from" in read(log_path) or program.poll() is not None)
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Quorvane$"], env=env, capture_output=True, text=True,
            timeout=WAIT_S).stdout.split())[0]
        # Some fields drawn into it.
        wait_for("pictures", lambda: "window size" in read(log_path) or "display " in read(log_path))
        time.sleep(1.5)
        size = geometry(env, window)
        got = wait_for("the framebuffer", lambda: frame(fb_dir))
        try:
            status = program.wait(timeout=WAIT_S * 2)
        except subprocess.TimeoutExpired:
            status = "still running after %d s" % (WAIT_S * 2)  # far slower than its fields
            stop(program)
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        program = None
        return status, read(log_path), read(os.path.join(data, "settings.ini")), size, got, peak
    finally:
        stop(program)
        stop(xvfb)


def setting(text, key):
    for line in text.splitlines():
        if line.startswith(key + " = "):
            return int(line.split(" = ")[1])
    return None


def main():
    quorvane, demo, work = sys.argv[1:4]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    status, log, ini, size, got, peak = one_run(quorvane, demo, work, "lowered", "1280x800x24", (16384, 16384), 900)
    lowered_peak = peak
    got.save_png(os.path.join(work, "lowered.png"))
    check(status == 0, "lowered: status %s" % status)
    check("window: the saved size 16384 x 16384 is larger than the largest screen (1280 x 800), 1280 x 800 instead"
          in log, "lowered: no line saying so")
    check(size[0] <= 1280 and size[1] <= 800, "lowered: a window of %d x %d on a screen of 1280 x 800" % size)
    check(lit_in(got, (0, 0, 1280, 800)) > 1000, "lowered: nothing drawn on the screen")
    check(peak < 1024 * 1024, "lowered: a peak of %d kB" % peak)
    w, h = setting(ini, "window_w"), setting(ini, "window_h")
    check(w is not None and h is not None and 0 < w <= 1280 and 0 < h <= 800,
          "lowered: settings.ini remembers %r x %r" % (w, h))

    status, log, ini, size, got, peak = one_run(quorvane, demo, work, "refused", "20000x1000x24", (16385, 600), 600)
    check(status == 0, "refused: status %s" % status)
    check("window: the saved size 16385 x 600 could not be opened" in log and "the default size instead" in log,
          "refused: no fallback line")
    check(size == (1280, 720), "refused: a window of %d x %d" % size)
    check("window_w = 16385" not in ini, "refused: the size is still remembered")

    if failures:
        for f in failures:
            print("FAILED:", f)
        print(log)
        return 1
    print("x11 window: both runs as they should be (the lowered run's peak %d kB); its screen is in %s" %
          (lowered_peak, os.path.join(work, "lowered.png")))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as e:
        print("FAILED:", e)
        sys.exit(1)
