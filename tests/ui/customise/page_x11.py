"""The customise page shows what the preview and the swatch worker have
without a key press, in a real X window: the program on the preview's
stand-in set under Xvfb, the page opened by keys (Esc, Down four times,
Return) and its Colors tab chosen (Down four times), then watched without
a key: "Getting the fighter ready..." over the picture goes once the
preview's picture is there, and the panel's "Matching the colors to this
fighter..." goes once the swatch worker has the fighter's colours. Judged
by the framebuffer (the texts' colour in their places on a 1280 x 720
window); screenshots of each moment go to the work folder.
  page_x11.py --program QUORVANE --set DIR --work DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import x11_window as x  # noqa: E402

TEXT = (0xD0, 0xD8, 0xE8)       # the page's waiting texts
WAIT_BOX = (120, 335, 460, 370)  # "Getting the fighter ready..." under the picture's spinner
PANEL_BOX = (720, 470, 1240, 498)  # "Matching the colors..." under the Colors panel's chips


def main():
    args, work, data, log, d = x.start("update_check = 0\n")
    proc = None
    failures = []

    def text_in(box):
        f = d.frame()
        return f.count(TEXT, 6, box) if f else -1

    def shot(name):
        f = d.frame()
        if f:
            f.save_png(os.path.join(work, name + ".png"))

    try:
        proc = d.program([args.program, "--window", os.path.join(args.set, "vf4evoct.zip")], data,
                         {"SDL_AUDIODRIVER": "dummy", "OMBREL_NO_LOG_FILE": "1", "OMBREL_NO_TOASTS": "1",
                          "OMBREL_HIDDEN": "1", "OMBREL_TEST_LOG": "1"}, log)
        window = d.window_of(proc)
        x.wait_for("the menus' documents", lambda: "menus: documents loaded" in x.read(log))
        f = x.wait_for("the window at 1280 x 720", lambda: d.frame())
        if (f.width, f.height) != (1280, 720):
            raise x.Failure("the screen is %d x %d" % (f.width, f.height))

        def key(name):
            d.xdotool("key", "--window", window, name)
        key("Escape")
        x.wait_for("the root page", lambda: x.read(log).count("(test) start_preview took") >= 1)
        for k in ("Down", "Down", "Down", "Down", "Return"):
            time.sleep(0.3)
            key(k)
        x.wait_for("the customise page", lambda: x.read(log).count("(test) start_preview took") >= 2)
        # The preview's picture comes a fraction of a second after the page
        # opens: look for the waiting text at once, before any other key.
        waiting = False
        until = time.time() + 3
        while time.time() < until and not waiting:
            waiting = text_in(WAIT_BOX) > 30
        shot("01_opened")
        # Straight to the Colors tab (Down four times from Head), then no key.
        for _ in range(4):
            time.sleep(0.3)
            key("Down")
        time.sleep(1)
        matching = text_in(PANEL_BOX) > 30
        shot("01_colours_tab")
        if not waiting:
            failures.append("'Getting the fighter ready...' was not shown at first")
        if not matching:
            failures.append("'Matching the colors to this fighter...' was not shown at first")
        for name, box, what in (("02_picture", WAIT_BOX, "'Getting the fighter ready...' to go once the picture is there"),
                                ("03_colours", PANEL_BOX, "'Matching the colors...' to go once the colours are made")):
            try:
                x.wait_for(what, lambda: text_in(box) < 5, 240)
                shot(name)
            except x.Failure as e:
                failures.append(str(e) + " (the page was never built again)")
                shot(name + "_never")
    except (x.Failure, OSError) as e:
        failures.append(str(e))
        shot("failed")
    finally:
        x.stop(proc)
        d.close()
    return x.report(failures, log, "page_x11: ok (the picture and the colours came without a key)")


if __name__ == "__main__":
    sys.exit(main())
