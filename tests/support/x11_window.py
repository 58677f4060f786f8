"""A program in a real X window for the real-window tests: Xvfb on a
display it picks itself (tests run side by side) keeping its framebuffer
as an XWD file, xdotool for keys, and the framebuffer's pixels read back,
counted and saved as PNG files. Every process started here is stopped by
its pid. Nothing leaves the machine."""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tied  # noqa: E402

WAIT_S = 60


class Failure(Exception):
    pass


def wait_for(what, test, bound=WAIT_S, step=0.02):
    until = time.time() + bound
    while time.time() < until:
        value = test()
        if value:
            return value
        time.sleep(step)
    raise Failure("waited %d s for %s" % (bound, what))


def tools_present():
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.stderr.write("FAILED: %s is missing (packages xvfb and xdotool)\n" % tool)
            return False
    return True


class Frame:
    """One reading of the framebuffer: 32-bit pixels and where red, green
    and blue sit in each."""

    def __init__(self, data, offsets, width, height, line):
        self.data, self.offsets, self.width, self.height, self.line = data, offsets, width, height, line

    def count(self, rgb, tolerance=0, box=None):
        """Pixels within `tolerance` of the colour in each channel, in
        box (x0, y0, x1, y1) when given."""
        r, g, b = self.offsets
        tables = []
        for want in rgb:
            tables.append(bytes(1 if abs(v - want) <= tolerance else 0 for v in range(256)))
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        total = 0
        for y in range(y0, y1):
            row = self.data[y * self.line + x0 * 4:y * self.line + x1 * 4]
            ok = [int.from_bytes(row[o::4].translate(t), "little") for o, t in zip((r, g, b), tables)]
            total += bin(ok[0] & ok[1] & ok[2]).count("1")
        return total

    def save_png(self, path):
        r, g, b = self.offsets
        rows = []
        for y in range(self.height):
            line = self.data[y * self.line:y * self.line + self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[r::4], line[g::4], line[b::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
                    chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def frame(fb_dir):
    """The framebuffer now, or None while it cannot be read."""
    try:
        with open(os.path.join(fb_dir, "Xvfb_screen0"), "rb") as f:
            data = f.read()
    except OSError:
        return None
    if len(data) < 100:
        return None
    head = struct.unpack(">25I", data[:100])
    header_size, version, width, height, byte_order = head[0], head[1], head[4], head[5], head[7]
    bits, line, masks, ncolors = head[11], head[12], head[14:17], head[19]
    if version != 7 or bits != 32:
        return None
    start = header_size + ncolors * 12
    if len(data) < start + line * height:
        return None
    offsets = []
    for m in masks:
        k = {0xFF: 0, 0xFF00: 1, 0xFF0000: 2, 0xFF000000: 3}.get(m)
        if k is None:
            return None
        offsets.append(k if byte_order == 0 else 3 - k)
    return Frame(data[start:start + line * height], offsets, width, height, line)


def stop(proc):
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Display:
    """Xvfb on a display of its own; with it, xdotool and the programs' environment."""

    def __init__(self, work, size="1280x720x24"):
        self.fb_dir = os.path.join(work, "fb")
        os.makedirs(self.fb_dir, exist_ok=True)
        try:
            self.xvfb, self.number = tied.xvfb(["-screen", "0", size, "-fbdir", self.fb_dir])
        except (RuntimeError, OSError) as e:
            raise Failure(str(e))
        self.env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
        self.env["DISPLAY"] = ":%d" % self.number
        # The socket shows before the server takes clients on a loaded machine.
        wait_for("Xvfb to take clients", lambda: self.xvfb.poll() is not None or subprocess.run(
            ["xdotool", "getdisplaygeometry"], env=self.env, capture_output=True, timeout=WAIT_S).returncode == 0,
            step=0.1)
        if self.xvfb.poll() is not None:
            raise Failure("Xvfb ended at once")

    def frame(self):
        return frame(self.fb_dir)

    def xdotool(self, *args, bound=WAIT_S):
        try:
            out = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True,
                                 timeout=bound)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s took more than %d s" % (" ".join(args), bound))
        if out.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout.strip()

    def program(self, args, data, extra_env, stderr_path):
        env = dict(self.env)
        env.update({"SDL_VIDEODRIVER": "x11", "VF4_DATA": data, "OMBREL_NO_DIALOGS": "1",
                    "OMBREL_NO_RELAUNCH": "1", "VF4_CLOCK": "fixed"})
        env.update(extra_env)
        err = open(stderr_path, "w")
        return tied.popen(args, env=env, stdout=subprocess.DEVNULL, stderr=err)

    def window_of(self, proc):
        # A loaded machine can take minutes to start the program.
        window = self.xdotool("search", "--sync", "--pid", str(proc.pid), bound=3 * WAIT_S).split()[-1]
        self.xdotool("windowfocus", "--sync", window)
        return window

    def close(self):
        stop(self.xvfb)


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def start(settings=None):
    """A real-window test's start: --program, --set and --work parsed, the
    work folder made anew and Xvfb on a free display; with settings, a data
    folder in the work folder whose settings.ini holds them. Returns (args,
    work, data or None, the program's stderr file in work, Display); ends
    the test (status 1) when Xvfb or xdotool is missing."""
    p = argparse.ArgumentParser()
    for name in ("--program", "--set", "--work"):
        p.add_argument(name, required=True)
    args = p.parse_args()
    if not tools_present():
        sys.exit(1)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = None
    if settings is not None:
        data = os.path.join(work, "data")
        os.makedirs(data)
        with open(os.path.join(data, "settings.ini"), "w") as f:
            f.write(settings)
    return args, work, data, os.path.join(work, "stderr.txt"), Display(work)


def report(failures, log, ok):
    """A real-window test's end: the program's log (its last 4000
    characters) and each failure on stderr, returning 1; or the line ok,
    returning 0."""
    if failures:
        sys.stderr.write("---- the program's log ----\n%s\n" % read(log)[-4000:])
        for f in failures:
            sys.stderr.write("FAILED: %s\n" % f)
        return 1
    print(ok)
    return 0
