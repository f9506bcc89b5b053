#!/usr/bin/python3
"""GLYPHRON's window on screens of several sizes, with a window manager (openbox) and without, under
Xvfb.

On each screen the first window is the largest whole multiple of the 320x240 picture that fits
with its frame, wholly on the screen, and shows the whole emulated picture; Alt+Enter covers the
screen with the picture at 4:3, and a second Alt+Enter gives back the window as it was. Resized to
321x201 (below the minimum of one whole picture), 400x300 and 1000x700, the window shows every one
of the 320 columns and 200 rows: at the middle of the window pixels each source pixel covers,
the screenshot has the emulated pixel's colour. The window's class is the desktop entry's
StartupWMClass. Drivers that show nothing (dummy, offscreen) are refused as NO GRAPHICS.
One case a screen, with or without the window manager, and the drivers that show nothing.
Usage: window_fit_e2e.py [--list] [--case NAME]... GLYPHRON LG_PICTURE DESKTOP_ENTRY
"""
import os
import struct
import subprocess
import tempfile

import e2e_common
from e2e_common import check, wait
from xwin import read_ppm, start_window_manager

BIN, PICTURE, DESKTOP = (os.path.abspath(a) for a in e2e_common.args(3, "GLYPHRON LG_PICTURE DESKTOP_ENTRY"))


class Shot:
    """An xwd dump (ZPixmap at depth 24: 32 bits per pixel for a window, 24 for the root), read per
    pixel."""

    def __init__(self, env, target):
        self.data = subprocess.run(["xwd", "-silent"] + target, env=env, capture_output=True).stdout
        h = struct.unpack(">25I", self.data[:100])
        self.w, self.h, self.bpp, self.bpl = h[4], h[5], h[11] // 8, h[12]
        self.little = h[7] == 0
        self.off = h[0] + h[19] * 12

    def at(self, x, y):
        i = self.off + y * self.bpl + self.bpp * x
        v = int.from_bytes(self.data[i:i + self.bpp], "little" if self.little else "big")
        return (v >> 16) & 255, (v >> 8) & 255, v & 255


def picture_rect(ww, wh):
    """Where the 320x200 picture goes in a window of ww x wh (4:3; one whole picture, centred,
    below two; the largest 4:3 rectangle from two on)."""
    k = min(ww // 320, wh // 240)
    if k == 1:
        w, h = 320, 240
    else:
        w, h = ww, ww * 3 // 4
        if h > wh:
            h, w = wh, wh * 4 // 3
    return (ww - w) // 2, (wh - h) // 2, w, h


def compare(shot, x0, y0, ww, wh, pic):
    """How many of the 320 columns show (at least 199 of their 200 pixels right), and the share of
    right pixels, for a window of ww x wh whose top left is at (x0, y0) in the shot."""
    pw, ph, pix = pic
    rx, ry, rw, rh = picture_rect(ww, wh)
    columns, right = 0, 0
    for x in range(pw):
        sx = x0 + rx + int((x + 0.5) * rw / pw)
        good = sum(shot.at(sx, y0 + ry + int((y + 0.5) * rh / ph)) == pix[y * pw + x] for y in range(ph))
        columns += good >= ph - 1
        right += good
    return columns, right / (pw * ph)


def geometry(env, win):
    out = subprocess.run(["xwininfo", "-id", win], env=env, capture_output=True, text=True).stdout
    val = {}
    for line in out.splitlines():
        key, _, rest = line.strip().partition(":")
        val[key] = rest.strip()
    return (int(val.get("Absolute upper-left X", -1)), int(val.get("Absolute upper-left Y", -1)),
            int(val.get("Width", 0)), int(val.get("Height", 0)))


def frame_extents(env, win):
    out = subprocess.run(["xprop", "-id", win, "_NET_FRAME_EXTENTS"], env=env, capture_output=True,
                         text=True).stdout
    if "=" not in out:
        return 0, 0, 0, 0
    return tuple(int(v) for v in out.split("=")[1].split(","))  # left, right, top, bottom


def settle(env, win, want=None, timeout=3.0):
    """Waits until the window's size is want (without it: is the same twice running); what it
    draws is waited for by the checks after (see until)."""
    seen = [None]

    def look():
        g = geometry(env, win)
        same, seen[0] = (g[2:] == want) if want else (g == seen[0]), g
        return same

    wait(look, timeout, interval=0.05)
    return geometry(env, win)


def until(look, good, timeout=10.0):
    """look() again and again until good(result) or timeout seconds have passed: the last result.
    A loaded machine may draw the window, or its manager frame it, a while after its size is set."""
    last = []

    def again():
        last[:] = [look()]
        return good(last[0])

    wait(again, timeout, interval=0.05)
    return last[0]


def start_display(w, h):
    """An Xvfb of w x h on a display number the server picks: (process, display)."""
    rd, wr = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "%dx%dx24" % (w, h), "-nolisten", "tcp"],
                            pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wr)
    with os.fdopen(rd) as ready:  # the display's number once the server accepts clients
        number = ready.readline().strip()
    return xvfb, ":" + number


# The first window: the largest whole multiple of 320x240 that fits the screen with a frame.
SCREENS = [((800, 600), (640, 480)), ((1280, 720), (640, 480)), ((1920, 1080), (1280, 960))]


def one_screen(base_env, work, pic, screen, first, with_wm, wm_class):
    sw, sh = screen
    label = "%dx%d %s" % (sw, sh, "with openbox" if with_wm else "without a window manager")
    xvfb, display = start_display(sw, sh)
    env = dict(base_env, DISPLAY=display)
    wm = start_window_manager(env) if with_wm else None
    game = None
    try:
        game = subprocess.Popen([BIN], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^GLYPHRON$"], env=env,
                               capture_output=True, text=True, timeout=20).stdout.split()
        if not found:
            check(False, label + ": a window")
            return
        win = found[0]
        # The first row is shown for 2 seconds; then the prompt waits: on_screen waits for its picture.
        out = subprocess.run(["xprop", "-id", win, "WM_CLASS"], env=env, capture_output=True, text=True).stdout
        check('"%s"' % wm_class in out, label + ": the window's class is the desktop entry's %s (%s)"
              % (wm_class, out.strip()))

        def on_screen(what, want_size):
            def look():
                x, y, w, h = g = geometry(env, win)
                left, right, top, bottom = f = frame_extents(env, win)
                inside = x - left >= 0 and y - top >= 0 and x + w + right <= sw and y + h + bottom <= sh
                cols, ratio = compare(Shot(env, ["-root"]), x, y, w, h, pic) if inside else (0, 0.0)
                return g, f, inside, cols, ratio

            settle(env, win, want_size)
            g, f, inside, cols, ratio = until(look, lambda r: r[0][2:] == want_size and r[2] and r[3] == 320
                                              and r[4] > 0.999)
            check(g[2:] == want_size and inside and cols == 320 and ratio > 0.999,
                  "%s: %s: %dx%d at %d,%d (frame %d %d %d %d) wholly on the screen, %d of 320 columns "
                  "(%.4f of pixels) shown" % ((label, what) + g[2:] + g[:2] + f + (cols, ratio)))
            return g

        start = on_screen("the first window", first)
        subprocess.run(["xdotool", "key", "--window", win, "alt+Return"], env=env)
        settle(env, win, (sw, sh))
        (x, y, w, h), cols, ratio = until(lambda: (geometry(env, win),) + compare(Shot(env, ["-root"]), 0, 0, sw, sh, pic),
                                          lambda r: r[0] == (0, 0, sw, sh) and r[1] == 320 and r[2] > 0.999)
        check((x, y, w, h) == (0, 0, sw, sh) and cols == 320 and ratio > 0.999,
              "%s: Alt+Enter covers the screen (%dx%d at %d,%d), %d of 320 columns (%.4f of pixels) shown"
              % (label, w, h, x, y, cols, ratio))
        subprocess.run(["xdotool", "key", "--window", win, "alt+Return"], env=env)
        back = on_screen("the window after a second Alt+Enter", first)
        check(back[:2] == start[:2], "%s: the second Alt+Enter puts the window back where it was (%d,%d, was %d,%d)"
              % (label, back[0], back[1], start[0], start[1]))
        subprocess.run(["xdotool", "windowmove", win, "0", "0"], env=env)  # room for the largest size
        for size, want in (((321, 201), (321, 240)), ((400, 300), (400, 300)), ((1000, 700), (1000, 700))):
            if size[0] > sw or size[1] > sh:
                continue  # a window larger than the screen cannot show all of itself
            subprocess.run(["xdotool", "windowsize", win, str(size[0]), str(size[1])], env=env)
            settle(env, win, want)

            def look():
                g = geometry(env, win)
                return (g,) + compare(Shot(env, ["-id", win]), 0, 0, g[2], g[3], pic)

            g, cols, ratio = until(look, lambda r: r[0][2:] == want and r[1] == 320 and r[2] > 0.999)
            check(g[2:] == want and cols == 320 and ratio > 0.999,
                  "%s: resized to %dx%d: %dx%d, %d of 320 columns (%.4f of pixels) shown"
                  % (label, size[0], size[1], g[2], g[3], cols, ratio))
        subprocess.run(["xdotool", "key", "--window", win, "Escape"], env=env)
    finally:
        if game:
            game.kill()
            game.wait()
        if wm:
            wm.terminate()
            wm.wait()
        xvfb.terminate()
        xvfb.wait()


BASE_ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
BASE_ENV.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")


def drivers_that_show_nothing():
    for driver in ("dummy", "offscreen"):
        for display in (None, ":0"):
            env = dict(BASE_ENV, SDL_VIDEODRIVER=driver)
            if display:
                env["DISPLAY"] = display
            with tempfile.TemporaryDirectory(prefix="lgfit-") as work:
                try:
                    r = subprocess.run([BIN], cwd=work, env=env, capture_output=True, text=True, timeout=10)
                    rc, out = r.returncode, r.stdout
                except subprocess.TimeoutExpired:
                    rc, out = "still running", ""
            check(rc == 1 and "adapter on your computer is NO GRAPHICS." in out,
                  "SDL_VIDEODRIVER=%s%s: NO GRAPHICS, exit code 1 (%r)"
                  % (driver, " with DISPLAY set" if display else "", rc))


def screen_case(screen, first, with_wm):
    def run():
        wm_class = ""
        for line in open(DESKTOP):
            if line.startswith("StartupWMClass="):
                wm_class = line.strip().split("=", 1)[1]
        check(bool(wm_class), "the desktop entry names the window's class (StartupWMClass)")
        with tempfile.TemporaryDirectory(prefix="lgfit-") as work:
            subprocess.run([PICTURE, "game-prompt", os.path.join(work, "want.ppm")], check=True,
                           stdout=subprocess.DEVNULL)
            pic = read_ppm(os.path.join(work, "want.ppm"))
            one_screen(BASE_ENV, work, pic, screen, first, with_wm, wm_class)
    return run


CASES = {"drivers_that_show_nothing": drivers_that_show_nothing}
for (w, h), first in SCREENS:
    for with_wm in (False, True):
        CASES["screen_%dx%d%s" % (w, h, "_openbox" if with_wm else "")] = screen_case((w, h), first, with_wm)

if __name__ == "__main__":
    e2e_common.main(CASES)
