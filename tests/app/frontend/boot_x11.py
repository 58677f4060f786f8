"""The PC play style skips the boot screen, in a real X window: the program
on the boot-screen set (a BIOS that shows magenta and plays a square wave
for 300 fields, then starts a silent green game) under Xvfb, judged by the
framebuffer Xvfb keeps and by the sound SDL's disk driver writes. With PC
no magenta pixel shows before (or after) the game's first green picture,
after F3 either, and the sound file holds only silence; with Arcade the
boot screen's magenta shows first, then the game, and the square wave is
in the sound file. Screenshots of each moment go to the work folder.
  boot_x11.py --program QUORVANE --set DIR --work DIR
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import x11_window as x  # noqa: E402

MAGENTA = (0xC0, 0x20, 0xC0)
GREEN = (0x20, 0xC0, 0x40)
SEEN = 2000  # pixels of a colour that make it shown


def loud_samples(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return -1
    n = len(data) // 2
    return sum(1 for v in struct.unpack("<%dh" % n, data[:n * 2]) if v != 0)


def run_style(d, args, work, style):
    folder = os.path.join(work, style)
    data = os.path.join(folder, "data")
    os.makedirs(data)
    with open(os.path.join(data, "settings.ini"), "w") as f:
        f.write("update_check = 0\narcade = %d\n" % (1 if style == "arcade" else 0))
    pcm = os.path.join(folder, "out.pcm")
    log = os.path.join(folder, "stderr.txt")
    proc = d.program([args.program, "--interp", "--window", os.path.join(args.set, "vf4cart.zip")], data,
                     {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": pcm, "OMBREL_NO_LOG_FILE": "1"}, log)
    failures = []
    try:
        window = d.window_of(proc)
        first = {"magenta": None, "green": None}
        shots = []

        def look(tag, until):
            """Reads the framebuffer until `until()` says stop; notes when
            each colour first shows and keeps a screenshot of it."""
            while not until():
                f = d.frame()
                if f:
                    now = time.time()
                    for name, rgb in (("magenta", MAGENTA), ("green", GREEN)):
                        if f.count(rgb) > SEEN and first[name] is None:
                            first[name] = now
                            path = os.path.join(folder, "%s_first_%s.png" % (tag, name))
                            f.save_png(path)
                            shots.append(path)
                if proc.poll() is not None:
                    raise x.Failure("the program ended")
                time.sleep(0.01)

        start = time.time()
        look("start", lambda: first["green"] is not None and time.time() > first["green"] + 2
             or time.time() > start + x.WAIT_S)
        if first["green"] is None:
            failures.append("%s: the game's green picture never showed" % style)
        if style == "pc":
            if first["magenta"] is not None:
                failures.append("pc: the boot screen's magenta showed at the start")
            # F3: a power-on again, unshown again.
            first["magenta"] = None
            d.xdotool("key", "--window", window, "F3")
            x.wait_for("'game: restarted' in the log", lambda: "game: restarted" in x.read(log), 20)
            after = time.time()
            look("after_f3", lambda: time.time() > after + 8)
            f = d.frame()
            if f:
                f.save_png(os.path.join(folder, "after_f3_end.png"))
                if f.count(GREEN) <= SEEN:
                    failures.append("pc: no green game picture 8 s after F3")
            if first["magenta"] is not None:
                failures.append("pc: the boot screen's magenta showed after F3")
        else:
            if first["magenta"] is None:
                failures.append("arcade: the boot screen never showed")
            elif first["green"] is not None and first["magenta"] >= first["green"]:
                failures.append("arcade: the game showed before the boot screen")
    except (x.Failure, OSError) as e:
        failures.append("%s: %s" % (style, e))
        f = d.frame()
        if f:
            f.save_png(os.path.join(folder, "failed.png"))
    finally:
        x.stop(proc)
    loud = loud_samples(pcm)
    if style == "pc" and loud != 0:
        failures.append("pc: %d samples of sound were played (the game is silent; the boot's wave was heard)" % loud)
    if style == "arcade" and loud < 1000:
        failures.append("arcade: the boot screen's square wave is not in the sound file (%d samples)" % loud)
    if failures:
        sys.stderr.write("---- %s's log ----\n%s\n" % (style, x.read(log)[-4000:]))
    return failures


def main():
    args, work, _, _, d = x.start()
    failures = []
    try:
        for style in ("pc", "arcade"):
            failures += run_style(d, args, work, style)
    finally:
        d.close()
    for f in failures:
        sys.stderr.write("FAILED: %s\n" % f)
    if failures:
        return 1
    print("boot_x11: ok (PC showed the game first and played nothing; Arcade showed its boot screen)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
