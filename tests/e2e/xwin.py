"""What the window tests share: the X display they run on, the programs' windows found and
closed as a desktop does, xdotool for keys, and screenshots and pictures read as pixels."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import threading

from e2e_common import check, wait


def xdotool(env, *args):
    """Runs xdotool (its result, output as text). A display server that many clients connect to
    at once turns a connection away for a moment: xdotool then did nothing, and runs again."""
    last = []

    def ran():
        last[:] = [subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=60)]
        return "Can't open display" not in last[0].stderr

    wait(ran, 10.0, interval=0.05)
    return last[0]


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    pix = parts[3]
    return w, h, [tuple(pix[i:i + 3]) for i in range(0, len(pix), 3)]


class _XwdRows:
    """The rows of an xwd dump, read pixel by pixel only where looked at: rows[y][x] is (r, g, b).
    Two dumps of the same size are equal when every pixel is. Decoding a whole large window in
    Python takes seconds on a loaded machine; a test looks at a region or a sample."""

    class _Row:
        def __init__(self, data, off, little):
            self.data, self.off, self.order = data, off, "little" if little else "big"

        def __getitem__(self, x):
            i = self.off + 4 * x
            v = int.from_bytes(self.data[i:i + 4], self.order)
            return (v >> 16) & 255, (v >> 8) & 255, v & 255

    def __init__(self, data, off, w, h, bpl, little):
        self.data, self.off, self.w, self.h, self.bpl, self.little = data, off, w, h, bpl, little

    def __len__(self):
        return self.h

    def __getitem__(self, y):
        if not 0 <= y < self.h:
            raise IndexError(y)
        return self._Row(self.data, self.off + y * self.bpl, self.little)

    def _pixels(self):
        # Each row's pixels without the padding at its end; the unused top byte of each pixel
        # counts too (Xvfb writes it as 0).
        return b"".join(self.data[self.off + y * self.bpl: self.off + y * self.bpl + 4 * self.w]
                        for y in range(self.h))

    def __eq__(self, other):
        return isinstance(other, _XwdRows) and (self.w, self.h) == (other.w, other.h) and \
            self._pixels() == other._pixels()

    def __ne__(self, other):
        return not self == other


def read_xwd(data):
    """Pixels of an xwd dump (ZPixmap, 32 bits per pixel, as Xvfb at depth 24 writes it):
    (width, height, rows), rows[y][x] an (r, g, b)."""
    import struct
    header = struct.unpack(">25I", data[:100])
    header_size, w, h = header[0], header[4], header[5]
    byte_order, bpp, bpl, ncolors = header[7], header[11], header[12], header[19]
    assert bpp == 32, "32 bits per pixel expected"
    return w, h, _XwdRows(data, header_size + ncolors * 12, w, h, bpl, byte_order == 0)


def screenshot(env, win):
    """The window's pixels (as read_xwd), the dump tried again while the display turns xwd's
    connection away."""
    data = wait(lambda: subprocess.run(["xwd", "-silent", "-id", win], env=env, capture_output=True).stdout,
                10.0, "xwd dumps window %s" % win, interval=0.05)
    return read_xwd(data)


def letterbox(ww, wh):
    w, h = ww, ww * 3 // 4
    if h > wh:
        h, w = wh, wh * 4 // 3
    return (ww - w) // 2, (wh - h) // 2, w, h


class _X:
    """Xlib for the test's own requests, with an error handler that records errors instead of
    ending the test (Xlib's default handler ends the process)."""
    lock = threading.Lock()
    errors = []

    class ErrorEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
                    ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte),
                    ("request_code", ctypes.c_ubyte), ("minor_code", ctypes.c_ubyte)]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 96)]

    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ErrorEvent))
    lib = None

    @classmethod
    def get(cls):
        if cls.lib is None:
            x = ctypes.CDLL("libX11.so.6")
            x.XOpenDisplay.restype = ctypes.c_void_p
            x.XInternAtom.restype = ctypes.c_ulong
            x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
            x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            x.XCloseDisplay.argtypes = [ctypes.c_void_p]
            x.XSetErrorHandler.argtypes = [cls.handler_type]
            x.XSetErrorHandler.restype = ctypes.c_void_p
            cls.handler = cls.handler_type(lambda d, e: cls.errors.append(
                "X error %d on request %d" % (e.contents.error_code, e.contents.request_code)) or 0)
            x.XSetErrorHandler(cls.handler)
            cls.lib = x
        return cls.lib


def _open_display(x, display):
    """The test's own connection; the server may turn a connection away for a moment while many
    clients connect at once."""
    return wait(lambda: x.XOpenDisplay(display.encode()), 10.0, "a connection to the display " + display,
                interval=0.05)


def close_window(display, win):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    Returns the X error the request met ("" when none): a window that is gone already answers
    BadWindow (3).

    The request is waited for (XSync) before this connection closes, as Xlib's own XCloseDisplay
    does and as a window manager, which stays connected, never needs to: a client that hangs up
    right after sending may lose its last requests. When the server, busy or starved of the CPU,
    wakes to find the request and the hang-up together, it closes the connection without reading
    what is left in it (Xvfb 21.1 here), and the window never hears of the close."""
    with _X.lock:
        x = _X.get()
        del _X.errors[:]
        dpy = _open_display(x, display)
        ev = _X.ClientMessage()
        ev.type = 33  # ClientMessage
        ev.window = int(win)
        ev.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(dpy, int(win), 0, 0, ctypes.byref(ev))
        x.XSync(dpy, 0)
        x.XCloseDisplay(dpy)
        return "; ".join(_X.errors)


def close_by_manager(display, win):
    """Asks the window manager to close the window (_NET_CLOSE_WINDOW to the root window, as a
    panel or a close button does); the manager then sends the window its WM_DELETE_WINDOW."""
    with _X.lock:
        x = _X.get()
        del _X.errors[:]
        dpy = _open_display(x, display)
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        root = x.XDefaultRootWindow(dpy)
        ev = _X.ClientMessage()
        ev.type = 33  # ClientMessage
        ev.window = int(win)
        ev.message_type = x.XInternAtom(dpy, b"_NET_CLOSE_WINDOW", 0)
        ev.format = 32
        ev.data[0], ev.data[1] = 0, 2  # CurrentTime; sent on the user's behalf
        x.XSendEvent(dpy, root, 0, (1 << 19) | (1 << 20), ctypes.byref(ev))  # SubstructureNotify|Redirect
        x.XSync(dpy, 0)
        x.XCloseDisplay(dpy)
        return "; ".join(_X.errors)


class PictureLog:
    """What the program gave its window to show, picture by picture, from the file the window host
    writes for tests (LG_PICTURE_LOG): each entry (microseconds, kind, data), kind "G" with the
    320x200 pixel values as digits, "T" with the text cells in hex. Read as it grows, so that a
    picture shown for a moment is seen however late the test looks."""

    def __init__(self, path):
        self.path, self.pictures, self._pos, self._partial = path, [], 0, b""

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._pos)
                more = f.read()
        except FileNotFoundError:
            return self.pictures
        self._pos += len(more)
        lines = (self._partial + more).split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            us, kind, data = line.decode().split()
            self.pictures.append((int(us), kind, data))
        return self.pictures

    def wait_for(self, seen, limit, what, start=0):
        """The index of the first picture from `start` on for which seen(picture) holds, waited
        for up to `limit` seconds (WaitTimeout naming `what` when it does not come)."""
        def look():
            pics = self.read()
            return next((i for i in range(start, len(pics)) if seen(pics[i])), None)
        found = wait(lambda: look() is not None, limit, what, interval=0.05)
        return look() if found else None


def picture_has(picture, box, value):
    """Whether a graphics picture of the log has pixel value `value` in a box (x1, y1, x2, y2)."""
    _, kind, data = picture
    x1, y1, x2, y2 = box
    v = str(value)
    return kind == "G" and any(v in data[y * 320 + x1: y * 320 + x2 + 1] for y in range(y1, y2 + 1))


# How long a window manager may take to manage its first window. On a machine that has never built
# its font cache (a fresh machine, a new CI runner) openbox builds it before it manages any window:
# tens of seconds of reading every font, longer on a loaded machine.
MANAGER_READY_S = 150


def start_window_manager(env, manager="openbox"):
    """Starts the window manager and returns it (a Popen) once it manages windows: a probe window
    of the test's own has been given WM_STATE, which a manager sets on each window it takes on. A
    manager that has only announced itself (_NET_SUPPORTING_WM_CHECK) may still be loading its
    theme and fonts, and would leave a program's window unframed and unplaced meanwhile."""
    args = [manager, "--sm-disable"] if manager == "openbox" else [manager]
    wm = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with _X.lock:
        x = _X.get()
        dpy = _open_display(x, env["DISPLAY"])
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XMapWindow.argtypes = x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        probe = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 16, 16, 0, 0, 0)
        x.XMapWindow(dpy, probe)
        x.XSync(dpy, 0)
    try:
        ready = wait(lambda: wm.poll() is not None or "WM_STATE(WM_STATE)" in subprocess.run(
            ["xprop", "-id", str(probe), "WM_STATE"], env=env, capture_output=True, text=True).stdout,
             MANAGER_READY_S, interval=0.1)
        if not check(ready and wm.poll() is None, "%s started and manages windows within %d s (exit status %r)"
                     % (manager, MANAGER_READY_S, wm.poll())):
            raise AssertionError("no window manager")
    except BaseException:
        wm.kill()
        wm.wait()
        raise
    finally:
        with _X.lock:
            x.XDestroyWindow(dpy, probe)
            x.XSync(dpy, 0)
            x.XCloseDisplay(dpy)
    return wm


def find_window(env, game, title="GLYPHRON", timeout_s=30):
    """The window of the program (a Popen) titled `title`, or None once the game has ended or
    timeout_s has passed. xdotool's own --sync gives up with no result when a window of another
    process goes away during its search (as happens when several games run at once), so the
    search is repeated until it finds the window."""
    def search():
        if game.poll() is not None:
            return "ended"
        return xdotool(env, "search", "--all", "--pid", str(game.pid), "--name", "^%s$" % title).stdout.split()

    found = wait(search, timeout_s, interval=0.05)
    return found[0] if found and found != "ended" else None


def screen_shows(env, win, seen, limit=10.0, what=None):
    """Waits until seen(screenshot) holds for the window's pixels; returns the last screenshot
    taken when it does, else (without `what`) None."""
    shot = []

    def look():
        shot[:] = [screenshot(env, win)]
        return seen(shot[0])

    # A screenshot is a process and a connection of its own: looked at ten times a second, so
    # that several games watched at once do not storm the display.
    return shot[0] if wait(look, limit, what, interval=0.1) else None


def why_no_window(env, game, title="GLYPHRON"):
    """What is known about a program whose window was not found: whether it still runs, where each
    of its threads waits, the end of what it wrote, and how many windows have its title."""
    rc = game.poll()
    if rc is None:
        waits = []
        for task in sorted(os.listdir("/proc/%d/task" % game.pid)):
            try:
                with open("/proc/%d/task/%s/wchan" % (game.pid, task)) as f:
                    wchan = f.read().strip()
                with open("/proc/%d/task/%s/comm" % (game.pid, task)) as f:
                    comm = f.read().strip()
                waits.append("%s:%s" % (comm, wchan))
            except OSError:
                pass
        state = "still running, threads " + " ".join(waits)
    else:
        state = "ended with %r" % rc
    titled = xdotool(env, "search", "--name", "^%s$" % title).stdout.split()
    game.kill()
    game.wait()
    out = game.stdout.read().decode(errors="replace").strip()[-120:]
    err = game.stderr.read().decode(errors="replace").strip()[:200]
    return "no window: %s; %d windows titled %s; standard output %r, error %r" % (state, len(titled), title, out, err)


def without_display():
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def on_display(part, prepare=None):
    """The part run with an Xvfb of its own (on a display number the server picks) and a folder;
    prepare(work, env), when given, readies the folder and the variables first."""
    def run():
        work = tempfile.mkdtemp(prefix="lgwin-")
        rd, wr = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                                pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wr)
        try:
            with os.fdopen(rd) as ready:  # the display's number once the server accepts clients
                number = ready.readline().strip()
            if not check(number.isdigit(), "Xvfb started (%r)" % number):
                return
            env = dict(without_display(), DISPLAY=":" + number, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
            if prepare:
                prepare(work, env)
            part(env, work)
        finally:
            xvfb.terminate()
            xvfb.wait()
            shutil.rmtree(work, ignore_errors=True)
    return run
