"""The browser engine that the page's end-to-end checks drive, chosen on their command line with
--engine chromium (the default) or --engine webkit:
- chromium: headless chromium through chromedriver;
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver, on an Xvfb display of its own.

    ENGINE = web_engine.take_option()   # takes --engine NAME out of sys.argv
    driver = web_engine.start(ENGINE, size=(1000, 1000))
    ...
    driver.quit()                       # also ends the engine's display

What only chromium offers (its DevTools protocol: device emulation, the accessibility tree, network
conditions, traces) is asked for with chromium_only(ENGINE, what): on another engine it prints why
that part is skipped and answers False.
"""
import glob
import os
import subprocess
import time
import sys

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.webdriver import WebDriver as RemoteWebDriver

ENGINES = ("chromium", "webkit")
# WebKitGTK's small browser, which WebKitWebDriver starts with --automation.
MINIBROWSER = (sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser")) or ["MiniBrowser"])[-1]


def take_option(argv=None):
    """The engine named by --engine NAME (or --engine=NAME), removed from argv (sys.argv)."""
    argv = sys.argv if argv is None else argv
    engine = "chromium"
    for i, a in enumerate(argv):
        if a == "--engine" and i + 1 < len(argv):
            engine = argv[i + 1]
            del argv[i:i + 2]
            break
        if a.startswith("--engine="):
            engine = a[len("--engine="):]
            del argv[i]
            break
    if engine not in ENGINES:
        print("unknown engine %s; the engines: %s" % (engine, " ".join(ENGINES)), file=sys.stderr)
        sys.exit(2)
    return engine


def chromium_only(engine, what):
    """Whether a part that needs chromium's DevTools protocol runs; on another engine it is skipped
    with a printed reason."""
    if engine == "chromium":
        return True
    print("skip %s: it needs chromium's DevTools protocol, which %s has not" % (what, engine), flush=True)
    return False


def start(engine, size=(1000, 1000), gesture_free=True, mobile=None, trace=False):
    """A browser with a window (viewport) of size pixels. gesture_free: sound may play before the
    person's first key or click. mobile (chromium's device emulation) and trace (chromium's
    renderer trace in the "performance" log) are chromium's only."""
    if engine == "chromium":
        return _chromium(size, gesture_free, mobile, trace)
    assert not mobile and not trace, "chromium only"
    return _webkit(size)


def _chromium(size, gesture_free, mobile, trace):
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    o = Options()
    o.binary_location = "/usr/bin/chromium"
    args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
            "--window-size=%d,%d" % size]
    if gesture_free:
        args.append("--autoplay-policy=no-user-gesture-required")
    for a in args:
        o.add_argument(a)
    if mobile:
        o.add_experimental_option("mobileEmulation", mobile)
    if trace:  # the renderer's trace, handed over by the first get_log("performance")
        o.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        o.add_experimental_option("perfLoggingPrefs", {"traceCategories": "toplevel,devtools.timeline"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)


class _WebKit(RemoteWebDriver):
    """A session of WebKitWebDriver, which ends the driver and its Xvfb when it quits."""

    def __init__(self, service, xvfb, options):
        self.service, self.xvfb = service, xvfb
        super().__init__(command_executor=service.service_url, options=options)
        self._is_remote = False  # files for a file input are named, not uploaded

    def quit(self):
        try:
            super().quit()
        finally:
            self.service.stop()
            self.xvfb.terminate()
            self.xvfb.wait()


def _webkit(size):
    from selenium.webdriver.webkitgtk.service import Service
    rd, wr = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                            pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wr)
    service = None
    try:
        with os.fdopen(rd) as ready:  # the display's number once the server accepts clients
            number = ready.readline().strip()
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        # The driver, and the browser it starts, on that display (the test's own programs not).
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=":" + number, GDK_BACKEND="x11")
        service = Service("/usr/bin/WebKitWebDriver", env=env, log_path=os.devnull)
        service.start()
        o = webdriver.WebKitGTKOptions()
        o.binary_location = MINIBROWSER
        o.add_argument("--automation")
        d = _WebKit(service, xvfb, o)
    except BaseException:
        if service:
            service.stop()
        xvfb.terminate()
        xvfb.wait()
        raise
    resize(d, size)
    return d


def resize(d, size):
    """Makes the page's viewport (innerWidth x innerHeight) size pixels: the window is that much
    bigger as its frame takes."""
    d.set_window_size(*size)
    outer = d.get_window_size()
    # Some engines resize the window a little after they answer: the viewport is read once it
    # fits the window asked for (never larger than it).
    end = time.monotonic() + 3
    while True:
        inner = d.execute_script("return [innerWidth, innerHeight]")
        if (inner[0] <= outer["width"] and inner[1] <= outer["height"]) or time.monotonic() > end:
            break
        time.sleep(0.05)
    if tuple(inner) != tuple(size):
        d.set_window_size(max(size[0], outer["width"] + size[0] - inner[0]),
                          max(size[1], outer["height"] + size[1] - inner[1]))


class Page:
    """What both page tests ask of the page through the driver self.d: scripts, waits, and the
    state line and text panel that the page shows."""

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def wait(self, cond, limit=10.0):
        end = time.time() + limit
        while time.time() < end:
            v = cond()
            if v:
                return v
            time.sleep(0.05)
        return cond()

    def state(self):
        return self.d.find_element(By.ID, "state").text

    def waiting(self):
        """Whether the running program waits for a key now (what was typed before has been taken),
        and the page's text of its screen (which follows when the browser has time) is up to date."""
        return self.js("return !!(typeof run !== 'undefined' && run && run.wake) && screenReader.pending === null")

    def screen_text(self):
        """The screen as the page gives it to screen readers: its rows of text."""
        return self.js("return document.getElementById('screentext').textContent")

    def end_exam(self):
        """Ctrl-C, then Tab at LEXIDRIL's finishing prompt; the state line once the run has ended."""
        self.ctrl("c")
        self.settled(lambda: "Finished" in self.screen_text())
        self.keys(Keys.TAB)
        return self.ended()

    def settled(self, cond=lambda: True, limit=10.0):
        """Waits until cond() holds and the program waits for a key (what it shows next is up, and
        a key typed now is the next one it reads); whether it came to that."""
        return bool(self.wait(lambda: cond() and self.waiting(), limit))

    def panel(self):
        return self.js("return document.getElementById('output').textContent")

    def running(self, limit=10.0):
        return self.wait(lambda: "running" in self.state(), limit)

    def ended(self, limit=10.0):
        return self.wait(lambda: self.state().startswith(("exit code", "Stopped")), limit) and self.state()
