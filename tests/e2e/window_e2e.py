#!/usr/bin/python3
"""GLYPHRON in a real SDL window under Xvfb, end to end.

A screenshot of the window at the first prompt is compared with the emulated picture scaled;
keys sent to the window play a go (wrong twice: TRY AGAIN, then WRONG); F3 starts a new game;
closing the window ends the program with exit code 0. Without a display the program refuses with
NO GRAPHICS.
Usage: window_e2e.py GLYPHRON LG_PICTURE
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN, PICTURE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures, passes = [], []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    (passes if cond else failures).append(what)


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    pix = parts[3]
    return w, h, [tuple(pix[i:i + 3]) for i in range(0, len(pix), 3)]


def read_xwd(data):
    """Pixels of an xwd dump (ZPixmap, 32 bits per pixel, as Xvfb at depth 24 writes it)."""
    import struct
    header = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, w, h = header[0], header[1], header[2], header[3], header[4], header[5]
    byte_order, bpp, bpl, ncolors = header[7], header[11], header[12], header[19]
    assert bpp == 32, "32 bits per pixel expected"
    off = header_size + ncolors * 12
    rows = []
    for y in range(h):
        row = data[off + y * bpl: off + y * bpl + w * 4]
        px = []
        for x in range(w):
            b = row[4 * x: 4 * x + 4]
            v = int.from_bytes(b, "little" if byte_order == 0 else "big")
            px.append(((v >> 16) & 255, (v >> 8) & 255, v & 255))
        rows.append(px)
    return w, h, rows


def screenshot(env, win):
    data = subprocess.run(["xwd", "-silent", "-id", win], env=env, capture_output=True).stdout
    return read_xwd(data)


def letterbox(ww, wh):
    w, h = ww, ww * 3 // 4
    if h > wh:
        h, w = wh, wh * 4 // 3
    return (ww - w) // 2, (wh - h) // 2, w, h


def matches(shot, pic):
    sw, sh, rows = shot
    pw, ph, pix = pic
    x0, y0, w, h = letterbox(sw, sh)
    same = 0
    for y in range(ph):
        sy = y0 + int((y + 0.5) * h / ph)
        for x in range(pw):
            sx = x0 + int((x + 0.5) * w / pw)
            same += rows[sy][sx] == pix[y * pw + x]
    return same / (pw * ph)


def region_has(shot, pic_box, colour):
    """Whether the screenshot shows colour inside a box of picture coordinates."""
    sw, sh, rows = shot
    x0, y0, w, h = letterbox(sw, sh)
    x1, y1, x2, y2 = pic_box
    for y in range(y0 + y1 * h // 200, y0 + (y2 + 1) * h // 200):
        for x in range(x0 + x1 * w // 320, x0 + (x2 + 1) * w // 320):
            if rows[y][x] == colour:
                return True
    return False


def close_window(display, win):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.encode())

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 96)]

    ev = ClientMessage()
    ev.type = 33  # ClientMessage
    ev.window = int(win)
    ev.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.format = 32
    ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(dpy, int(win), 0, 0, ctypes.byref(ev))
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)


def main():
    work = tempfile.mkdtemp(prefix="lgwin-")
    # Without a display: NO GRAPHICS.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    r = subprocess.run([BIN], env=env, capture_output=True, text=True, timeout=20)
    check(r.returncode == 0 and "adapter on your computer is NO GRAPHICS." in r.stdout, "no display: NO GRAPHICS")

    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(env, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    try:
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X" + display[1:]):
                break
            time.sleep(0.1)
        game = subprocess.Popen([BIN], env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        win = subprocess.run(["xdotool", "search", "--sync", "--name", "^GLYPHRON$"], env=env,
                             capture_output=True, text=True, timeout=20).stdout.split()[0]
        check(bool(win), "a window titled GLYPHRON")
        time.sleep(2.6)  # the first row is shown for 2 seconds
        subprocess.run([PICTURE, "game-prompt", os.path.join(work, "want.ppm")], check=True)
        pic = read_ppm(os.path.join(work, "want.ppm"))
        shot = screenshot(env, win)
        ratio = matches(shot, pic)
        check(ratio > 0.999, "the window shows the emulated picture scaled (%.4f of pixels)" % ratio)

        def keys(*k):
            subprocess.run(["xdotool", "key", "--window", win, "--delay", "40"] + list(k), env=env)

        subprocess.run(["xdotool", "type", "--window", win, "--delay", "40", "1"], env=env)
        keys("Return")
        time.sleep(0.5)
        magenta = (0xFF, 0x55, 0xFF)
        check(region_has(screenshot(env, win), (15, 90, 304, 107), magenta), "TRY AGAIN after a wrong answer")
        time.sleep(2.6)
        subprocess.run(["xdotool", "type", "--window", win, "--delay", "40", "1"], env=env)
        keys("Return")
        time.sleep(2.5)  # WRONG and the lost-game sound
        shot = screenshot(env, win)
        check(region_has(shot, (15, 51, 86, 67), (255, 255, 255)), "the end-of-game prompt")
        keys("F3")
        time.sleep(0.5)
        check(not region_has(screenshot(env, win), (15, 90, 304, 107), magenta), "F3 starts a new game")
        close_window(display, win)
        try:
            rc = game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()
            rc = None
        check(rc == 0, "closing the window ends the program with exit code 0 (%r)" % rc)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
