#!/usr/bin/python3
"""Both programs in the browser page, end to end, in headless chromium or in WebKit (--engine).

The page is served on 127.0.0.1 by a server started here. The clock's time of day is fixed in the
page (as the scripted host fixes it): the server hands index.html a first script that sets it, so
the game's rows are those of the emulated PC. Checks, from
the canvas's pixels and the text panel:
- GLYPHRON: the play screen and a row on it pixel for pixel as the emulated picture; a right
  answer, TRY AGAIN and WRONG, F3, Ctrl-C and Esc with exit code 0; /o with an answer typed as ä;
- LEXIDRIL: the exam screen pixel for pixel (so cell for cell) as the emulated screen; a right
  answer, a wrong one twice (red message, white "* " translation), Ctrl-C, Tab and exit code 0;
  a UTF-8 file with accents chosen through the file input; restart with nothing left over;
  a Greek vocabulary served beside the page (?file=): its first screen pixel for pixel as the
  emulated PC draws it in code page 737's glyphs, the asked word unlike the same codes in 437's;
- the help texts and refusals in the text panel exactly as a terminal shows them;
- waiting 3 s for a key: no timer, and (chromium's trace) no work on the page's main thread.
Each case starts a server and a browser of its own.
Usage: web_e2e.py [--engine chromium|webkit] [--list] [--case NAME]... SITE_DIR RELEASE_BUILD_DIR
"""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.parse

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import e2e_common
import web_engine
from e2e_common import check

ENGINE = web_engine.take_option()
SITE, RELEASE = e2e_common.args(2, "SITE_DIR RELEASE_BUILD_DIR")
FIXTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fixtures")
PICTURE = os.path.join(RELEASE, "lg_picture")
WORK = None  # each case's own folder
MIDNIGHT_MS = 1699920000 * 1000  # a midnight, UTC

BLUE, RED, WHITE, MAGENTA = (0, 0, 0xAA), (0xAA, 0, 0), (0xFF, 0xFF, 0xFF), (0xFF, 0x55, 0xFF)


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]


def picture(*args):
    """The emulated PC's picture (lg_picture) and what the tool printed."""
    out = os.path.join(WORK, "want.ppm")
    r = subprocess.run([PICTURE, args[0], out] + list(args[1:]), check=True, capture_output=True, text=True)
    return read_ppm(out), r.stdout.strip()


# The page's first script, from the server: the time of day fixed, the timers that fire counted.
CLOCK_SCRIPT = """
  Date.now = () => %d;
  window.timersFired = 0;
  const count = (f) => function() { window.timersFired++; return f.apply(this, arguments); };
  const st = window.setTimeout, si = window.setInterval, raf = window.requestAnimationFrame;
  window.setTimeout = (f, ...a) => st(typeof f === "function" ? count(f) : f, ...a);
  window.setInterval = (f, ...a) => si(typeof f === "function" ? count(f) : f, ...a);
  window.requestAnimationFrame = (f) => raf(count(f));
"""
CLOCK_TAG = b'<script src="lg-test-clock.js"></script>'


class Site(http.server.SimpleHTTPRequestHandler):
    """The page's folder, its index.html running lg-test-clock.js first: the server's clock script
    of the moment (fetched afresh by every load, as the page's service worker keeps only its own
    files)."""

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path == "/lg-test-clock.js":
            self.answer(self.server.clock.encode(), "text/javascript")
        elif path in ("/", "/index.html"):
            with open(os.path.join(self.directory, "index.html"), "rb") as f:
                self.answer(f.read().replace(b"<head>", b"<head>\n" + CLOCK_TAG, 1), "text/html")
        else:
            super().do_GET()

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind + "; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Page(web_engine.Page):
    def __init__(self, server, trace=False):
        self.d = web_engine.start(ENGINE, trace=trace)
        self.server = server
        self.base = "http://127.0.0.1:%d/index.html" % server.server_address[1]

    def open(self, query, seconds=8 * 3600 + 15 * 60):
        """Loads the page with the time of day fixed, and counts the timers that fire."""
        self.server.clock = CLOCK_SCRIPT % (MIDNIGHT_MS + seconds * 1000)
        self.d.get(self.base + query)

    def shows(self, want, timeout=3):
        """Whether the canvas comes to show exactly the picture want within timeout seconds."""
        return bool(self.wait(lambda: same(self.canvas(), want), timeout))

    def canvas(self):
        w, h, data = self.js("""
          const c = document.getElementById('canvas');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let s = '';
          for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
          return [c.width, c.height, btoa(s)];""")
        return w, h, base64.b64decode(data)

    def keys(self, *keys):
        for k in keys:
            self.d.switch_to.active_element.send_keys(k)

    def ctrl(self, letter):
        ActionChains(self.d).key_down(Keys.CONTROL).send_keys(letter).key_up(Keys.CONTROL).perform()


def same(shot, want):
    return shot[0] == want[0] and shot[1] == want[1] and shot[2] == want[2]


def has(shot, box, colour):
    """Whether colour is among the pixels of box (x1, y1, x2, y2 inclusive)."""
    w, _, px = shot
    x1, y1, x2, y2 = box
    c = bytes(colour)
    return any(px[3 * (y * w + x1): 3 * (y * w + x2 + 1)].find(c) % 3 == 0 for y in range(y1, y2 + 1)
               if px[3 * (y * w + x1): 3 * (y * w + x2 + 1)].find(c) >= 0)


def region(shot, box):
    w, _, px = shot
    x1, y1, x2, y2 = box
    return b"".join(px[3 * (y * w + x1): 3 * (y * w + x2 + 1)] for y in range(y1, y2 + 1))


TRY_AGAIN_BOX, PROMPT_END_BOX, SCORE_BOX = (15, 90, 304, 107), (15, 51, 86, 67), (264, 60, 303, 67)
ANSWER_BOX = (3, 171, 316, 196)  # the answer prompt


def glyphron_play(p):
    row_pic, codes = picture("game-row")  # before the start: the row is shown for 2 s only
    p.open("?run=glyphron")
    p.running()
    check(p.shows(row_pic), "GLYPHRON: the row on the play screen as on the emulated PC")
    prompt_pic, _ = picture("game-prompt")
    check(p.shows(prompt_pic) and p.settled(), "GLYPHRON: the play screen at the first prompt, pixel for pixel")
    shot = p.canvas()
    p.keys(codes, Keys.ENTER)
    # The score changes, then the next row is shown and its prompt waits.
    check(p.wait(lambda: region(p.canvas(), SCORE_BOX) != region(shot, SCORE_BOX), 3)
          and not has(p.canvas(), TRY_AGAIN_BOX, MAGENTA), "GLYPHRON: a right answer scores")
    prompting = lambda: has(p.canvas(), ANSWER_BOX, WHITE)
    p.wait(lambda: not prompting(), 3)
    p.settled(prompting)
    p.keys("1", Keys.ENTER)
    check(p.wait(lambda: has(p.canvas(), TRY_AGAIN_BOX, MAGENTA), 3), "GLYPHRON: TRY AGAIN after a wrong answer")
    p.wait(lambda: not prompting(), 3)  # the row again
    p.settled(prompting)
    p.keys("1", Keys.ENTER)
    # WRONG and the lost-game sound, then the end-of-game prompt.
    check(p.settled(lambda: has(p.canvas(), PROMPT_END_BOX, WHITE)), "GLYPHRON: WRONG, then the end-of-game prompt")
    p.keys(Keys.F3)
    check(p.wait(lambda: (lambda shot: not has(shot, PROMPT_END_BOX, WHITE) and not has(shot, TRY_AGAIN_BOX, MAGENTA))(p.canvas()), 3),
          "GLYPHRON: F3 starts a new game")
    p.settled(prompting)
    p.ctrl("c")
    p.settled()  # the end-of-game prompt
    p.keys(Keys.ESCAPE)
    check(p.ended() == "exit code 0 (normal end)", "GLYPHRON: Ctrl-C, then Esc ends with exit code 0", p.state())
    check(p.panel() == "", "GLYPHRON: nothing in the text panel", p.panel())


def glyphron_typed(p):
    """/o: the characters themselves, typed (the first row is ä at this time of day)."""
    seconds = 8 * 3600 + 15 * 60 + 21
    _, codes = picture("game-row", str(seconds), "/o")
    assert codes == "132", codes
    prompt_pic, _ = picture("game-prompt", str(seconds), "/o")
    p.open("?run=glyphron&args=/o", seconds)
    p.running()
    check(p.shows(prompt_pic, 5) and p.settled(), "GLYPHRON /o: the play screen at the first prompt")
    shot = p.canvas()
    p.keys("ä", Keys.ENTER)
    check(p.wait(lambda: region(p.canvas(), SCORE_BOX) != region(shot, SCORE_BOX), 3)
          and not has(p.canvas(), TRY_AGAIN_BOX, MAGENTA), "GLYPHRON /o: ä typed is the right answer")
    p.d.find_element(By.ID, "stop").click()
    check(p.ended() == "Stopped.", "GLYPHRON: the page's Stop ends the game: Stopped.", p.state())


def lexidril_exam(p):
    p.open("?run=lexidril&args=sample.voc")
    p.running()
    p.settled(lambda: "Translate:" in p.screen_text())
    # Keys typed during the wrong-answer sound are thrown away before the next prompt: wait.
    p.keys("école", Keys.ENTER, "prof", Keys.ENTER)
    p.settled(lambda: "Wrong, try once more" in p.screen_text())
    p.keys("professeur", Keys.ENTER)
    # A pasted answer, with its line end (as a terminal passes pasted text on).
    p.js("""const dt = new DataTransfer();
            dt.setData("text/plain", "eleve\\n");
            document.dispatchEvent(new ClipboardEvent("paste", {clipboardData: dt, bubbles: true, cancelable: true}));""")
    want, _ = picture("exam", os.path.join(SITE, "sample.voc"))
    check(p.shows(want) and p.settled(), "LEXIDRIL: the exam screen pixel for pixel (so cell for cell) as on the emulated PC")
    p.keys("x", Keys.ENTER)  # pupil wrong twice
    # The wrong-answer sound, then the translation in white and the next prompt.
    p.settled(lambda: has(p.canvas(), (41 * 8, 5 * 16, 78 * 8, 19 * 16), WHITE))
    shot = p.canvas()
    # Window 5 (the answers) has the red message; window 4 the translation in white.
    check(has(shot, (8, 20 * 16, 60 * 8, 24 * 16 - 1), RED), "LEXIDRIL: the red message after a wrong answer")
    check(has(shot, (41 * 8, 5 * 16, 78 * 8, 19 * 16), WHITE), "LEXIDRIL: the translation in white after a second wrong answer")
    before = p.canvas()
    p.keys("€", Keys.TAB, Keys.ARROW_LEFT)  # no code page 437 form: nothing typed; Tab: a beep
    ActionChains(p.d).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
    p.wait(lambda: p.js("return document.fullscreenElement"), 3)
    p.settled()
    check(p.js("return document.fullscreenElement && document.fullscreenElement.id") == "screen"
          and p.js("return document.activeElement.id") == "screen" and same(p.canvas(), before),
          "LEXIDRIL: Alt+Enter is full screen; Tab, Left and a character without a code page 437 form"
          " change nothing and keep the focus")
    ActionChains(p.d).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
    p.wait(lambda: p.js("return document.fullscreenElement") is None, 3)
    check(p.js("return document.fullscreenElement") is None, "LEXIDRIL: Alt+Enter again leaves full screen")
    p.end_exam()
    check(p.ended() == "exit code 0 (normal end)", "LEXIDRIL: Ctrl-C, Tab ends with exit code 0", p.state())
    check(p.panel() == "", "LEXIDRIL: nothing in the text panel after the normal end", p.panel())
    ActionChains(p.d).send_keys(Keys.TAB).perform()
    check(p.js("return document.activeElement.tagName") not in ("BODY", None) and p.js("return document.activeElement.id") != "screen",
          "after the end, Tab is the page's again (it moves the focus)")


def lexidril_files(p):
    """A file chosen through the file input (UTF-8 with accents), Start again, a file dropped on
    the page, the help button."""
    p.open("?")
    path = os.path.join(WORK, "mots.voc")
    with open(path, "w", encoding="utf-8") as f:
        f.write("Français\nDeutsch\nchâteau\nSchloss\nœuf\nEi\nmûr\nreif\n")
    want, _ = picture("exam-first", path)
    p.d.find_element(By.ID, "vocfile").send_keys(path)
    p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "mots.voc")
    p.d.find_element(By.ID, "start-lexidril").click()
    p.running()
    check(p.shows(want), "LEXIDRIL: a UTF-8 file from the file input is examined")
    check(p.d.find_element(By.ID, "commandline").text == "Command line: lexidril mots.voc"
          and p.js("return location.search") == "?run=lexidril&args=mots.voc",
          "LEXIDRIL: the command line of the start is shown, and its link is the address")
    p.end_exam()
    check(p.ended() == "exit code 0 (normal end)", "LEXIDRIL: the chosen file's exam ends with exit code 0", p.state())

    # Start again: a fresh machine, the same first screen.
    p.d.find_element(By.ID, "again").click()
    p.running()
    check(p.shows(want), "LEXIDRIL: Start again begins afresh")
    p.d.find_element(By.ID, "stop").click()
    p.ended()

    # A file dropped on the page (the same words under another name).
    p.js("""const dt = new DataTransfer();
            dt.items.add(new File([new Uint8Array(arguments[0])], "dropped.voc"));
            document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true, cancelable: true}));""",
         list(open(path, "rb").read()))
    p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "dropped.voc")
    p.d.find_element(By.ID, "start-lexidril").click()
    p.running()
    check(p.shows(want), "LEXIDRIL: a file dropped on the page is examined")
    p.d.find_element(By.ID, "stop").click()
    p.ended()

    # The help button.
    p.d.find_element(By.ID, "help-glyphron").click()
    p.ended()
    check(p.panel() == terminal_output("glyphron", ["?"], WORK)[0], "GLYPHRON: the ? button shows the help",
          p.panel()[:200])


def lexidril_greek(p):
    """A Greek vocabulary by its address: LEXIDRIL chooses code page 737 and the page draws the
    screen in that page's glyphs, as the emulated PC does; the asked word (window 3's first line)
    is not what the same codes look like in code page 437's font."""
    p.open("?run=lexidril&file=greek.voc")
    p.running()
    fixture = os.path.join(FIXTURES, "greek.voc")
    want, _ = picture("exam-first", fixture)
    in_437, _ = picture("exam-first-437", fixture)
    shot = p.wait(lambda: (lambda s: same(s, want) and s)(p.canvas()), 3) or p.canvas()
    check(same(shot, want), "LEXIDRIL: a Greek exam's first screen pixel for pixel as on the emulated PC")
    word = (8, 5 * 16, 8 + 4 * 8 - 1, 6 * 16 - 1)  # ψυχή: window 3, first line, columns 2..5
    check(region(shot, word) != region(in_437, word) and region(want, word) != region(in_437, word),
          "LEXIDRIL: the asked Greek word is drawn in code page 737's glyphs, not 437's")
    p.end_exam()
    check(p.ended() == "exit code 0 (normal end)", "LEXIDRIL: the Greek exam ends with exit code 0", p.state())


# Trace events of the page's own work: its script (events, timers, animation frames), layout, paint.
PAGE_WORK = {"FunctionCall", "TimerFire", "FireAnimationFrame", "EventDispatch", "EvaluateScript",
             "v8.callFunction", "Paint", "PrePaint", "Layout", "UpdateLayoutTree"}


def trace_events(p):
    """The trace events chromium has collected since the last call."""
    return [t for e in p.d.get_log("performance")
            for m in [json.loads(e["message"])["message"]] if m.get("method") == "Tracing.dataCollected"
            for t in m["params"].get("value", [m["params"]])]


def page_work(events):
    """The page's own work between the marks lg-idle-start and lg-idle-end, from chromium's trace
    events (None: the marks are not in them)."""
    marks = {t["args"]["data"].get("message"): t for t in events if t.get("name") == "TimeStamp"}
    a, b = marks.get("lg-idle-start"), marks.get("lg-idle-end")
    if a is None or b is None:
        return None
    # The marks' own tasks (the test's scripts) are left out.
    marked = [t for t in events if t.get("ph") == "X" and (t.get("pid"), t.get("tid")) == (a["pid"], a["tid"])
              and t.get("name") == "ThreadControllerImpl::RunTask"
              and any(t["ts"] <= m["ts"] <= t["ts"] + t["dur"] for m in (a, b))]
    return [t["name"] for t in events if (t.get("pid"), t.get("tid")) == (a["pid"], a["tid"])
            and a["ts"] < t.get("ts", 0) < b["ts"] and t.get("name") in PAGE_WORK
            and not any(m["ts"] <= t["ts"] <= m["ts"] + m["dur"] for m in marked)]


def idle(server):
    """At "Translate: " the program waits for a key: for 3 s no timer fires and the page's main
    thread does none of its own work (from chromium's trace, between two marks)."""
    traced = web_engine.chromium_only(ENGINE, "the trace of the page's thread while it waits (its timers are counted)")
    p = Page(server, trace=traced)
    try:
        p.open("?run=lexidril&args=sample.voc")
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        fired0 = p.js("console.timeStamp('lg-idle-start'); return window.timersFired")
        time.sleep(3.0)  # the duration is what is measured
        fired = p.js("console.timeStamp('lg-idle-end'); return window.timersFired") - fired0
        if traced:
            # The trace arrives in pieces: until it holds the end mark.
            events = []
            p.wait(lambda: events.extend(trace_events(p)) or page_work(events) is not None, 5)
            work = page_work(events)
            if not check(work is not None, "the trace holds the idle marks"):
                return
            check(not work and fired == 0, "waiting 3 s for a key: no work on the page's thread, no timer",
                  (work[:10], fired))
        else:
            check(fired == 0, "waiting 3 s for a key: no timer", fired)
        p.end_exam()
        check(p.ended() == "exit code 0 (normal end)", "the traced run ends with exit code 0", p.state())
    finally:
        p.d.quit()


def terminal_output(program, args, cwd):
    """What the native program shows on a terminal: its standard output and its console."""
    r = subprocess.run([os.path.join(RELEASE, program)] + args, cwd=cwd, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL, timeout=20, env=dict(os.environ, LANG="C.UTF-8"))
    return (r.stdout + r.stderr).replace("\a", ""), r.returncode


def texts(p):
    cwd = os.path.join(WORK, "cwd")
    os.makedirs(cwd, exist_ok=True)
    open(os.path.join(cwd, "empty.voc"), "w").close()
    with open(os.path.join(cwd, "notvoc.voc"), "wb") as f:
        f.write(b"\x00\x01\x02 just one line")
    big = os.path.join(cwd, "big.voc")
    with open(big, "wb") as f:  # 100 MB: two titles and one enormous line
        f.write(b"English\r\nFrench\r\n")
        f.truncate(100 << 20)
    cases = [("lexidril", "?", None), ("glyphron", "?", None), ("lexidril", "", None),
             ("lexidril", "nosuch.voc", None), ("lexidril", "日本.voc", None), ("glyphron", "/x", None),
             ("lexidril", "empty.voc", "empty.voc"), ("lexidril", "notvoc.voc", "notvoc.voc"),
             ("lexidril", "big.voc /q", "big.voc")]
    for program, args, upload in cases:
        want, code = terminal_output(program, args.split(), cwd)
        # Names relative to the working directory, which is the page's own.
        want = want.replace(cwd + "/", "").replace(cwd, ".")
        if upload:
            p.open("?")
            p.d.find_element(By.ID, "vocfile").send_keys(os.path.join(cwd, upload))
            p.wait(lambda: p.d.find_element(By.ID, "vocname").text == upload)
            if "/q" in args:
                p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='/q']").click()
            p.d.find_element(By.ID, "start-lexidril").click()
        else:
            p.open("?run=%s&args=%s" % (program, args))
        state = p.ended(20)
        if not state and "running" in p.state():
            p.end_exam()
            state = p.ended()
        got = p.panel()
        # The exit status as the terminal's, with its meaning: "exit code 66 (the vocabulary cannot be opened)".
        check(got == want and (state or "").startswith("exit code %d (" % code),
              "text panel and exit code as the terminal: %s %s" % (program, args), (got[:300], want[:300], state, code))
        if code == 66:
            check(state == "exit code 66 (the vocabulary cannot be opened)", "the meaning of exit code 66", state)


def served(part, page=True, beside=()):
    """The part run against a server of its own on 127.0.0.1 (Site), with a page in a browser of
    its own (part(page)) or given the server (part(server)), in a folder of its own. The files
    beside (paths) are served beside the page's."""
    def run():
        global WORK
        WORK = tempfile.mkdtemp(prefix="lgweb-")
        root = SITE
        if beside:
            root = os.path.join(WORK, "site")
            os.makedirs(root)
            for name in os.listdir(SITE):
                os.symlink(os.path.join(SITE, name), os.path.join(root, name))
            for path in beside:
                shutil.copy(path, os.path.join(root, os.path.basename(path)))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Site, directory=root))
        server.clock = ""
        threading.Thread(target=server.serve_forever, daemon=True).start()
        p = None
        try:
            if page:
                p = Page(server)
                part(p)
            else:
                part(server)
        finally:
            if p:
                p.d.quit()
            server.shutdown()
            server.server_close()
            shutil.rmtree(WORK, ignore_errors=True)
    return run


CASES = {"glyphron_play": served(glyphron_play), "glyphron_typed": served(glyphron_typed),
         "lexidril_exam": served(lexidril_exam), "lexidril_files": served(lexidril_files),
         "lexidril_greek": served(lexidril_greek, beside=[os.path.join(FIXTURES, "greek.voc")]),
         "texts": served(texts), "idle": served(idle, page=False)}

if __name__ == "__main__":
    e2e_common.main(CASES)
