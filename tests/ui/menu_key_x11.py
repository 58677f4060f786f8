"""The Menu key as a toggle, in a real X window: the program on the demo
set under Xvfb with player 1's Menu key on F1, driven only with xdotool and
judged by the framebuffer. F1 opens the menu over the game's blue strip;
on a page below the root (Display) F1 closes the whole menu and the strip
shows whole again; Esc there goes back one page (the root page as it was)
and F1 then closes the menu. Screenshots of each step go to the work
folder.
  menu_key_x11.py --program QUORVANE --set DIR --work DIR
"""
import hashlib
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x11_window as x  # noqa: E402

BLUE = (0x20, 0x40, 0xC0)  # the demo strip with nothing held


def main():
    args, work, data, log, d = x.start("update_check = 0\np1_key_menu = F1\n")
    proc = None
    failures = []
    try:
        proc = d.program([args.program, "--interp", "--window", os.path.join(args.set, "vf4cart.zip")], data,
                         {"SDL_AUDIODRIVER": "dummy", "OMBREL_NO_LOG_FILE": "1", "OMBREL_NO_TOASTS": "1"}, log)
        window = d.window_of(proc)
        x.wait_for("the menus' documents", lambda: "menus: documents loaded" in x.read(log))
        full = x.wait_for("the game's blue strip", lambda: (d.frame() or None) and d.frame().count(BLUE) > 100000
                          and d.frame().count(BLUE))
        step = [0]

        def digest():
            f = d.frame()
            return hashlib.sha1(f.data).hexdigest() if f else None

        def settled(what):
            """The framebuffer once it has stopped changing; its screenshot."""
            last = [None, 0]

            def calm():
                now = digest()
                if now == last[0]:
                    last[1] += 1
                else:
                    last[0], last[1] = now, 0
                return last[1] >= 10
            x.wait_for(what, calm, step=0.03)
            step[0] += 1
            f = d.frame()
            f.save_png(os.path.join(work, "%02d_%s.png" % (step[0], what.replace(" ", "_"))))
            return f, last[0]

        def key(name):
            d.xdotool("key", "--window", window, name)

        def menu_open(f):
            return f.count(BLUE) < full // 2

        f, _ = settled("the game")
        key("F1")
        x.wait_for("the menu to open on F1", lambda: menu_open(d.frame()))
        f, _ = settled("root page")
        key("Down")
        f, root_on_display = settled("Display selected")
        key("Return")
        x.wait_for("the Display page", lambda: digest() != root_on_display)
        f, _ = settled("Display page")
        if not menu_open(f):
            failures.append("the Display page is not shown over the game")
        key("F1")
        x.wait_for("the whole menu to close on F1", lambda: d.frame().count(BLUE) > full * 0.95)
        f, _ = settled("closed by F1")
        # Esc goes back a page; F1 closes from the root too.
        key("Escape")
        x.wait_for("the menu to open on Esc", lambda: menu_open(d.frame()))
        settled("root again")
        key("Down")
        f, root_on_display = settled("Display selected again")
        key("Return")
        x.wait_for("the Display page again", lambda: digest() != root_on_display)
        settled("Display page again")
        key("Escape")
        f, back = settled("back on the root page")
        if not menu_open(f):
            failures.append("Esc on the Display page closed the menu")
        elif back != root_on_display:
            failures.append("Esc on the Display page did not go back to the root page as it was")
        key("F1")
        x.wait_for("the menu to close on F1 from the root page", lambda: d.frame().count(BLUE) > full * 0.95)
        settled("closed by F1 again")
    except (x.Failure, OSError) as e:
        failures.append(str(e))
        f = d.frame()
        if f:
            f.save_png(os.path.join(work, "failed.png"))
    finally:
        x.stop(proc)
        d.close()
    return x.report(failures, log, "menu_key_x11: ok (F1 closed the menu from the Display page and from the root; "
                    "Esc went back a page)")


if __name__ == "__main__":
    sys.exit(main())
