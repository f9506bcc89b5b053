#!/usr/bin/python3
"""The page as others come to it, in headless chromium or in WebKit (--engine): starts that
fail, the user's own files, small windows, pasting, stopping.

The page is served here by a server whose faults the checks switch on: a module missing or held
back, extra folders beside the page (a vocabulary, a directory), an address that another origin
may read (CORS). Cases (run one with its name after the two folders):
- failures: a missing .wasm (a button's start and a link's), the page opened from file://, a
  program that breaks off, a slow load that Stop cancels: each ends in a message and the Start
  buttons work afterwards;
- files: picked files named a..b.voc, with \\, " and ': they open; a reload after a picked file asks
  for it again; a link to a file not on the site says what to do; ?file=URL with a served file,
  a 404, a directory and another site with and without CORS; names without an extension (a
  link's, a site's, a picked one) as they are, messages without the page's folders; a 204-character
  name no wider than the window;
- faults: Ctrl+V and Ctrl+Shift+V paste once; Stop leaves no screen text and says "Stopped.";
  a 640x480 window holds the whole running screen and, before a run, the status line; a bell at a
  link start without a gesture says why it is silent; the help panel from its beginning and its
  lines unwrapped; a switch ticked during a run is used by Start again, a link's switches ticked;
  Back during an exam keeps it; the screen a whole multiple of 640 pixels at 1920x1080 and 1366x768;
- touch: the on-screen keys, input-method compositions ended by Enter, full screen;
- reader: announcements, and none for the letters being typed;
- missed: the offer of the missed pairs, the last screen dimmed and the offer in view at 1366x768,
  none after a listing, a vocabulary of 200 000 pairs (a note, no long task at the end);
- learn: the option boxes --learn and --again; --learn's progress in the browser's storage across
  reloads (only what is due is asked, then nothing is due, then, with the answers made older,
  the longest overdue first), the progress picture at the end; storage the browser refuses or that
  never answers, a database of a later layout: a message, and the exam goes on; --again asks a
  missed pair again.
- foreign: other programs' files: the pairs of tests/fixtures/reader_pairs.json as the native
  readers give them (the readers' module the page loads); a picked card package and a KVTML file
  drilled, the first word answered right, the rest offered as missed, and a link's KVTML file
  (?file=); a cut package and a zip bomb end as the native program ends; offline after one
  visit, a KVTML file still opens (the service worker keeps the readers); readers that cannot be
  loaded: a message, and the next try loads them.
- build: a new build on the site while two tabs have the page: a note that a new version is ready,
  each tab's programs of its page's build (a run goes on, a picked file's run in a tab of the old
  build still gets the old build's module), the next start and a reload take the new build, and
  the old build's files go once no page of it is open; without a worker, a start after the new
  build does not run its module under the old page.
The accessibility tree (reader) and a phone's touch screen (touch) are seen through chromium's
DevTools protocol: another engine skips those checks, saying so. Offline is chromium's network
emulation, elsewhere a server that closes every connection.
Usage: web_reach_e2e.py [--engine chromium|webkit] SITE_DIR RELEASE_BUILD_DIR [CASE...]
"""
import base64
import hashlib
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import web_engine

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENGINE = web_engine.take_option()
SITE, RELEASE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures, passes = [], []
RED = (0xAA, 0, 0)


def check(cond, what, detail=None):
    print(("ok   " if cond else "FAIL ") + what + ("" if cond or detail is None else ": %r" % (detail,)))
    (passes if cond else failures).append(what)


# ---- the server and its faults ----
class Faults:
    missing = set()          # file names answered with 404
    held = threading.Event()  # set: .wasm files are answered; clear: held back until it is set
    extra = None             # a folder served under /extra/ (a listing for its directories)
    no_worker = False        # the page's service worker (sw.js) answered with 404
    offline = False          # every request answered by a closed connection (as with no network)
    site = SITE              # the folder served (a build's)


Faults.held.set()


class Handler(http.server.SimpleHTTPRequestHandler):
    def translate_path(self, path):
        clean = urllib.parse.unquote(path.split("?", 1)[0].split("#", 1)[0])
        for prefix in ("/extra", "/cors"):
            if clean == prefix or clean.startswith(prefix + "/"):
                parts = [part for part in clean[len(prefix):].split("/") if part not in ("", ".", "..")]
                return os.path.join(Faults.extra, *parts)
        return http.server.SimpleHTTPRequestHandler.translate_path(self, path)

    def do_GET(self):
        if Faults.offline:
            self.close_connection = True
            return
        name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        if name in Faults.missing or (Faults.no_worker and name == "sw.js"):
            self.send_error(404)
            return
        if name.endswith(".wasm"):
            Faults.held.wait(60)
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        if self.path.startswith("/cors/"):
            self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             lambda *a: Handler(*a, directory=Faults.site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Page(web_engine.Page):
    def __init__(self, port, mobile=None, gesture_free=True):
        self.d = web_engine.start(ENGINE, mobile=mobile, gesture_free=gesture_free)
        self.origin = "http://127.0.0.1:%d" % port
        self.base = self.origin + "/index.html"

    def open(self, query):
        self.d.get(self.base + query)

    def note(self):
        return self.js("return document.getElementById('note').hidden ? '' : document.getElementById('note').textContent")


    def click(self, id_):
        self.d.find_element(By.ID, id_).click()

    def visible(self, id_):
        return self.d.find_element(By.ID, id_).is_displayed()

    def keys(self, *keys):
        for k in keys:
            self.d.switch_to.active_element.send_keys(k)

    def ctrl(self, letter, shift=False):
        a = ActionChains(self.d).key_down(Keys.CONTROL)
        if shift:
            a = a.key_down(Keys.SHIFT)
        a = a.send_keys(letter)
        if shift:
            a = a.key_up(Keys.SHIFT)
        a.key_up(Keys.CONTROL).perform()

    def copy(self, text):
        """Puts text on the clipboard as a page does, in answer to a click (a button of the test's
        own); the focus then goes back to the program's screen."""
        self.js("""const b = document.createElement('button');
                   b.id = 'lg-test-copy';
                   b.onclick = () => navigator.clipboard.writeText(arguments[0]).then(() => { b.done = true; });
                   document.body.append(b);""", text)
        self.click("lg-test-copy")
        self.wait(lambda: self.js("return document.getElementById('lg-test-copy').done"), 3)
        self.js("document.getElementById('lg-test-copy').remove(); document.getElementById('screen').focus()")

    def red_message(self):
        """Whether the exam's answer window (rows 21-24) holds red: the wrong-answer message."""
        return self.js("""
          const c = document.getElementById('canvas'), d = c.getContext('2d').getImageData(8, 320, 472, 64).data;
          for (let i = 0; i < d.length; i += 4) if (d[i] === 0xAA && d[i + 1] === 0 && d[i + 2] === 0) return true;
          return false;""")

    def quit(self):
        self.d.quit()


def terminal_output(program, args, cwd):
    """What the native program shows on a terminal, with the working directory as the page's."""
    r = subprocess.run([os.path.join(RELEASE, program)] + args, cwd=cwd, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL, timeout=20, env=dict(os.environ, LANG="C.UTF-8"))
    return page_names((r.stdout + r.stderr).replace("\a", ""), cwd), r.returncode


def page_names(text, cwd):
    """The program's text as the page shows it: names relative to the working directory, which is
    the page's own (the folder itself: ".")."""
    return text.replace(cwd + "/", "").replace(cwd, ".")


# ---- cases ----
def failures_case(port):
    # The server's faults reach the page: it has no service worker to answer for the server.
    Faults.no_worker = True
    p = Page(port)
    try:
        # A module that is not there: a button's start and a link's start end in a message.
        Faults.missing = {"glyphron.wasm"}
        p.open("?")
        p.click("start-glyphron")
        msg = p.wait(lambda: "could not be loaded" in p.state() and p.state())
        check(msg and "start it again" in msg and not p.visible("stop"),
              "a missing .wasm: a message that says what to do, Stop hidden", p.state())
        p.click("start-lexidril")
        check(p.running(), "after a failed load, the other Start still starts its program", p.state())
        p.click("stop")
        p.ended()
        Faults.missing = set()
        p.click("start-glyphron")
        check(p.running(), "after a failed load, the same Start loads the module afresh", p.state())
        p.click("stop")
        check(p.ended() == "Stopped.", "the page's Stop: the state says Stopped.", p.state())

        Faults.missing = {"glyphron.wasm"}
        p.open("?run=glyphron")
        check(p.wait(lambda: "could not be loaded" in p.state()), "a link's start with a missing .wasm ends in a message",
              p.state())
        Faults.missing = set()
        p.click("start-glyphron")
        check(p.running(), "and Start GLYPHRON then works", p.state())
        p.click("stop")
        p.ended()

        # A slow load is cancelled by Stop, and the next start works.
        Faults.held.clear()
        p.open("?")
        p.click("start-lexidril")
        p.wait(lambda: p.state().startswith("Loading"), 3)
        check(p.state().startswith("Loading") and p.visible("stop"), "while a module loads, Stop is offered", p.state())
        p.click("stop")
        check(p.wait(lambda: p.state() == "Stopped.", 3), "Stop cancels a load", p.state())
        Faults.held.set()
        p.click("start-lexidril")
        check(p.running(), "a start after a cancelled load runs", p.state())
        p.click("stop")
        p.ended()

        # A program that breaks off (its module fails while it runs).
        p.open("?")
        p.click("start-glyphron")
        p.running()
        p.click("stop")
        p.ended()
        p.js("""delete modules.glyphron;
                const make = window.createGlyphron;
                window.createGlyphron = (config) => make(config).then((M) => {
                  M.ccall = () => Promise.reject(new WebAssembly.RuntimeError("unreachable"));
                  return M; });""")
        p.click("start-glyphron")
        msg = p.wait(lambda: "broke off" in p.state() and p.state())
        check(msg and "Start it again" in msg, "a program that breaks off: a message", p.state())

        # The page opened from disk.
        for query in ("", "?run=lexidril&args=sample.voc"):
            p.d.get("file://" + os.path.join(SITE, "index.html") + query)
            if not query:
                p.click("start-lexidril")
            msg = p.wait(lambda: "tools/run-web" in p.state() and p.state())
            check(msg and "serve this folder" in msg.lower(), "from file://%s: says to serve the folder" % query, p.state())
            p.click("start-glyphron")
            check(p.wait(lambda: "tools/run-web" in p.state() and "GLYPHRON" in p.state()),
                  "from file://%s: Start GLYPHRON still answers" % query, p.state())
    finally:
        Faults.missing = set()
        Faults.held.set()
        Faults.no_worker = False
        p.quit()


def files_case(port, work):
    p = Page(port)
    try:
        # The page says which files it reads, with the sample's text one click away, and its file
        # picker offers those files.
        p.open("?")
        p.d.find_element(By.CSS_SELECTOR, "#formats summary").click()
        p.click("showsample")
        sample = p.wait(lambda: p.visible("sampletext") and p.d.find_element(By.ID, "sampletext").text)
        said = p.d.find_element(By.ID, "formats").text
        accept = p.d.find_element(By.ID, "vocfile").get_attribute("accept").split(",")
        check(sample and "\nEnglish\nFrench\n" in sample and "école, collège" in sample, "the sample's text shown", sample)
        check(all(w in said for w in (".apkg", ".kvtml", "CSV", "word = translation")), "the files it reads are named", said)
        check(all(e in accept for e in (".voc", ".csv", ".tsv", ".apkg", ".colpkg", ".kvtml")),
              "the picker offers them", accept)

        # Picked files whose names a shell would quote, or that look like paths.
        for name in ["a..b.voc", "back\\slash.voc", 'say "hi".voc', "it's \"a\".voc"]:
            path = os.path.join(work, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write("English\nFrench\nschool\nécole\nteacher\nprofesseur\npupil\nélève\n")
            p.open("?")
            p.d.find_element(By.ID, "vocfile").send_keys(path)
            p.wait(lambda: p.d.find_element(By.ID, "vocname").text == name)
            p.click("start-lexidril")
            check(p.running() and p.end_exam() == "exit code 0 (normal end)", "a picked file named %s opens" % name,
                  (p.state(), p.panel()))

        # A long name and long arguments: the page stays as wide as the window.
        name = "Vocabulary" * 20 + ".voc"
        path = os.path.join(work, name)
        shutil.copy(os.path.join(SITE, "sample.voc"), path)
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == name)
        for box in ("/a", "/e", "/q", "/r", "/s"):
            p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='%s']" % box).click()
        p.click("start-lexidril")
        p.running()
        wide = p.js("return [document.documentElement.scrollWidth, innerWidth]")
        p.click("stop")
        p.ended()
        wide2 = p.js("return [document.documentElement.scrollWidth, innerWidth]")
        check(len(name) == 204 and wide[0] <= wide[1] and wide2[0] <= wide2[1],
              "a %d-character file name and its switches: the page no wider than the window" % len(name), (wide, wide2))

        # After a picked file, a reload asks for it again instead of starting without it.
        path = os.path.join(work, "mine.voc")
        shutil.copy(os.path.join(SITE, "sample.voc"), path)
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "mine.voc")
        p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='/a']").click()
        p.click("start-lexidril")
        p.running()
        p.click("stop")
        p.ended()
        p.d.refresh()
        p.wait(lambda: "pick it again" in p.state(), 5)
        check("pick it again" in p.state() and p.panel() == "" and p.d.find_element(By.CSS_SELECTOR,
              "#lexidril input[value='/a']").is_selected(),
              "a reload after a picked file asks for it again, with its switches ticked", (p.state(), p.panel()))
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "mine.voc")
        p.click("start-lexidril")
        check(p.running() and p.end_exam() == "exit code 0 (normal end)", "picked again, it starts", p.state())
        # The same link shared (no state): the program's message, and the page says what to do.
        p.d.get("about:blank")
        p.open("?run=lexidril&args=mine.voc")
        check(p.ended() == "exit code 66 (the vocabulary cannot be opened)" and "pick it above" in p.note(),
              "a shared link naming a picked file: the program's message and a hint to pick it", (p.state(), p.note()))

        # A vocabulary by address: served, missing, a directory, another site with and without CORS.
        cwd = os.path.join(work, "cwd")
        os.makedirs(os.path.join(cwd, "extra", "lists"), exist_ok=True)
        os.makedirs(os.path.join(cwd, "lists"), exist_ok=True)
        shutil.copy(os.path.join(SITE, "sample.voc"), os.path.join(Faults.extra, "words.voc"))
        # A file without an extension (as paste sites serve them): placed as it is.
        shutil.copy(os.path.join(SITE, "sample.voc"), os.path.join(Faults.extra, "abc123"))
        other = "http://localhost:%d" % port
        cases = [("extra/words.voc", ["words.voc", "/a"], None),
                 ("extra/abc123", ["abc123"], None),
                 (other + "/cors/abc123", ["abc123", "/a"], None),
                 ("extra/nosuch", ["nosuch"], 66),
                 ("extra/nosuch.voc", ["nosuch.voc"], 66),
                 ("extra/lists/", ["lists/"], 66),
                 (other + "/cors/words.voc", ["words.voc"], None),
                 (other + "/extra/words.voc", ["words.voc"], 66)]
        for url, native_args, code in cases:
            p.open("?run=lexidril&file=%s&args=/a" % url if "/a" in native_args else "?run=lexidril&file=%s" % url)
            if code is None:
                ok = p.running() and p.js("return location.search").startswith("?run=lexidril&file=")
                check(ok and p.end_exam() == "exit code 0 (normal end)" and
                      p.d.find_element(By.ID, "commandline").text == "Command line: lexidril " + " ".join(native_args),
                      "?file=%s is examined, its link kept" % url, (p.state(), p.d.find_element(By.ID, "commandline").text))
            else:
                want, want_code = terminal_output("lexidril", native_args, cwd)
                state = p.ended()
                check(state and state.startswith("exit code %d " % want_code) and p.panel() == want
                      and "web_user" not in p.panel() + p.note(),
                      "?file=%s: the program's own message, naming what was given" % url, (state, p.panel(), want))
        check("does not let this page read" in p.note() or "does not answer" in p.note(),
              "a site that does not allow reading: the page says so", p.note())
        # A name without an extension beside the page, and a picked one: the file as it is.
        p.open("?run=lexidril&args=extra/abc123%20/a")
        check(p.running() and p.end_exam() == "exit code 0 (normal end)",
              "a link naming a served file without an extension: it is examined", (p.state(), p.panel()))
        path = os.path.join(work, "words")
        shutil.copy(os.path.join(SITE, "sample.voc"), path)
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "words")
        p.click("start-lexidril")
        check(p.running() and p.end_exam() == "exit code 0 (normal end)",
              "a picked file without an extension is examined", (p.state(), p.panel()))
        # A link naming a directory of the server: a directory, as the native program sees it.
        for arg in [".", "extra/lists/"]:
            want, want_code = terminal_output("lexidril", [arg], cwd)
            p.open("?run=lexidril&args=" + arg)
            state = p.ended()
            check(state and state.startswith("exit code %d " % want_code) and p.panel() == want,
                  "a link naming the directory %s: IS A DIRECTORY as the native program" % arg, (state, p.panel(), want))
    finally:
        p.quit()


def faults_case(port):
    p = Page(port)
    try:
        # Pasting: Ctrl+Shift+V and Ctrl+V each give the clipboard's text once.
        p.open("?run=lexidril&args=sample.voc")
        p.running()
        for answer, shift in [("école", True), ("professeur", False)]:
            p.copy(answer)
            p.ctrl("v", shift)
            p.keys(Keys.ENTER)
            p.settled()
            check(not p.red_message(), "Ctrl+%sV pastes the answer once" % ("Shift+" if shift else ""))
        p.keys("x", Keys.ENTER)
        check(p.wait(p.red_message, 3), "a wrong answer shows the red message (the check above can fail)")
        # Back during the exam stays on the page, with the run, and says what a second Back does.
        where = p.js("return location.href")
        p.d.back()
        check(p.wait(lambda: "Back again" in p.note(), 3) and p.js("return location.href") == where
              and "running" in p.state(), "Back during an exam keeps it and says a second Back leaves", p.note())
        # Stop: nothing of the screen in the text panel.
        p.click("stop")
        check(p.ended() == "Stopped." and p.panel() == "", "Stop: Stopped., and no screen text in the panel",
              (p.state(), p.panel()))

        # A switch ticked during a run is used by Start again; a link's switches are ticked.
        p.open("?run=glyphron&args=/o")
        p.running()
        check(p.d.find_element(By.CSS_SELECTOR, "#glyphron input[value='/o']").is_selected(),
              "a link's switches are ticked in the form")
        p.d.find_element(By.CSS_SELECTOR, "#glyphron input[value='/s']").click()
        p.click("stop")
        p.ended()
        p.click("again")
        p.running()
        check(p.d.find_element(By.ID, "commandline").text == "Command line: glyphron /o /s",
              "a switch ticked during a run is used by Start again", p.d.find_element(By.ID, "commandline").text)
        p.click("stop")
        p.ended()

        # The help: shown from its beginning, one line per line of the program.
        p.d.set_window_size(360, 640)
        p.open("?")
        p.click("help-lexidril")
        p.ended()
        lines = p.panel().rstrip("\n").count("\n") + 1
        geo = p.js("""const o = document.getElementById('output'), s = getComputedStyle(o);
                      return [o.scrollTop, o.scrollHeight - parseFloat(s.paddingTop) - parseFloat(s.paddingBottom),
                              parseFloat(s.lineHeight)];""")
        check(geo[0] == 0 and geo[1] <= (lines + 0.5) * geo[2], "the help from its beginning, its lines unwrapped",
              (geo, lines))
    finally:
        p.quit()

    # A small window: before a run no empty screen, during one the whole screen and the status line.
    p = Page(port)
    try:
        web_engine.resize(p.d, (640, 480))
        p.open("?")
        r = p.js("const c = document.getElementById('commandline').getBoundingClientRect();"
                 "return [document.getElementById('canvas').getBoundingClientRect().height,"
                 "        document.getElementById('status').getBoundingClientRect().top - c.bottom]")
        check(r[0] == 0 and r[1] < 20, "640x480, first visit: no empty screen, the status line under the command line", r)
        p.click("start-glyphron")
        p.running()
        r = p.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                 "return [r.top, r.bottom, r.width, document.getElementById('status').getBoundingClientRect().bottom,"
                 "        innerHeight]")
        check(r[0] >= 0 and r[1] <= r[4] and r[2] >= 480 and r[3] <= r[4],
              "640x480, running: the whole screen, at least 480 px wide, and the status line in view", r)
        p.click("stop")
        p.ended()
    finally:
        p.quit()

    # A large window: the screen a whole multiple of the program's pixels wide, the largest that fits.
    p = Page(port)
    try:
        for size, want in [((1920, 1080), 1280), ((1366, 768), 640)]:
            web_engine.resize(p.d, size)
            if p.js("return [innerWidth, innerHeight]") != list(size):
                print("skip %dx%d: the browser's window cannot be made that large here" % size)
                continue
            p.open("?run=lexidril&args=sample.voc")
            p.running()
            p.settled(lambda: "Translate:" in p.screen_text())
            r = p.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                     "return [r.width * devicePixelRatio, r.bottom, innerHeight, document.documentElement.scrollWidth]")
            check(r[0] == want and r[1] <= r[2] and r[3] <= size[0],
                  "%dx%d: the screen %d pixels wide, in view" % (size + (want,)), r)
            p.click("stop")
            p.ended()
    finally:
        p.quit()

    # A bell at a link start, before any gesture: the page says why it is silent.
    p = Page(port, gesture_free=False)
    try:
        p.open("?run=lexidril&args=nosuch.voc")
        p.ended()
        check("sound" in p.note().lower(), "a bell held back by the browser: the page says so", p.note())
    finally:
        p.quit()


def ax_names(p):
    """The names in the page's accessibility tree (what a screen reader can read), with roles."""
    nodes = p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return [((n.get("role") or {}).get("value"), (n.get("name") or {}).get("value") or "") for n in nodes
            if not n.get("ignored")]


def reader_case(port):
    tree = web_engine.chromium_only(ENGINE, "the checks of the accessibility tree")
    p = Page(port)
    try:
        p.open("?")
        if tree:
            names = ax_names(p)
            check(("button", "Help for LEXIDRIL") in names and ("button", "Help for GLYPHRON") in names,
                  "the help buttons are named for their programs", [n for n in names if n[0] == "button"])
        # Every Tab stop of the page can be seen.
        stops = []
        for _ in range(30):
            ActionChains(p.d).send_keys(Keys.TAB).perform()
            stops.append(p.js("const e = document.activeElement, r = e.getBoundingClientRect();"
                              "return [e.id || e.tagName, r.width > 2 && r.height > 2 && getComputedStyle(e).opacity !== '0']"))
        check(all(seen for _, seen in stops), "no invisible Tab stop", [s for s in stops if not s[1]])

        p.open("?run=lexidril&args=sample.voc")
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        if tree:
            names = ax_names(p)
            check(any(role == "image" and "screen" in name for role, name in names), "the canvas is labelled",
                  [n for n in names if n[0] == "image"])
            text = "\n".join(name for _, name in names)
            check("school" in text and "Translate:" in text, "LEXIDRIL: the word asked is text in the accessibility tree")
        p.keys("x", Keys.ENTER)
        p.settled(lambda: "Wrong, try once more" in p.screen_text())
        said = p.js("const s = document.getElementById('said'); return [s.getAttribute('aria-live'), s.textContent]")
        in_tree = not tree or "Wrong, try once more" in "\n".join(name for _, name in ax_names(p))
        check(said[0] == "polite" and "Wrong, try once more" in said[1] and "Translate: x" in said[1] and in_tree,
              "LEXIDRIL: the answer and \"Wrong, try once more\" are announced" + (" and in the tree" if tree else ""),
              said)
        p.keys("y", Keys.ENTER)
        p.settled()
        said = p.js("return document.getElementById('said').textContent")
        check("* professeur" in said or "école" in said, "LEXIDRIL: the right translation is announced", said)
        # A word typed letter by letter: nothing is announced while it is typed; the answer once
        # when it is given, and not again after a second wrong answer.
        said = lambda: p.js("return Array.from(document.getElementById('said').children, (e) => e.textContent)")
        before = said()
        for n in range(1, 7):
            p.keys("colege"[n - 1])
            p.settled(lambda: "Translate: " + "colege"[:n] in p.screen_text())
        typing = said()[len(before):]
        p.keys(Keys.ENTER)
        p.settled(lambda: "Wrong, try once more" in p.screen_text().split("Translate: colege")[-1])
        p.keys("x", Keys.ENTER)
        p.settled(lambda: "Translate: x" in p.screen_text())
        after = "\n".join(said()[len(before):])
        check(not typing and after.count("Translate: colege") == 1 and after.count("Total words") == 0,
              "LEXIDRIL: the letters being typed are not announced; the answer once", (typing, after))
        check(re.search(r"^Wrong: \d+\.\d %$", after, re.M),
              "LEXIDRIL: a count that changes is announced with its label", after)
        # Alt+S leaves the screen for Stop; Enter on it stops the run.
        ActionChains(p.d).key_down(Keys.ALT).send_keys("s").key_up(Keys.ALT).perform()
        check(p.js("return document.activeElement.id") == "stop", "Alt+S moves the focus to Stop during a run")
        ActionChains(p.d).send_keys(Keys.ENTER).perform()
        check(p.ended() == "Stopped.", "Enter on Stop stops the run", p.state())

        p.open("?run=glyphron")
        p.running()
        p.settled(lambda: "Give ascii codes:" in p.screen_text())
        if tree:
            text = "\n".join(name for _, name in ax_names(p))
            check("Give ascii codes:" in text and "SCORE:" in text, "GLYPHRON: the prompt and the score are text",
                  text[-300:])
        p.keys("1", Keys.ENTER)
        said = lambda: p.js("return document.getElementById('said').textContent")
        p.wait(lambda: "TRY AGAIN" in " ".join(said().split()), 3)
        said = said()
        check("TRY AGAIN" in " ".join(said.split()), "GLYPHRON: TRY AGAIN is announced", said)
        p.settled()  # the row again, then its prompt
        p.keys("1", Keys.ENTER)
        p.settled()  # WRONG, the lost-game sound, the end-of-game prompt
        said = p.js("return document.getElementById('said').textContent")
        check("WRONG" in said and "AGAIN: F3" in said, "GLYPHRON: WRONG and the end of the game are announced", said)
        p.click("stop")
        p.ended()
    finally:
        p.quit()


def tap(p, css):
    """A finger's tap on the middle of the element."""
    x, y = p.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return [r.left + r.width / 2, r.top + r.height / 2]", css)
    for kind, points in [("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])]:
        p.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def inside_view(p, css):
    return p.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                "return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight", css)


def touch_case(port):
    if not web_engine.chromium_only(ENGINE, "the touch screen's checks (a phone's screen and its touches)"):
        return
    for width, height in [(360, 640), (640, 360)]:
        p = Page(port, mobile={"deviceMetrics": {"width": width, "height": height, "pixelRatio": 2, "touch": True}})
        try:
            p.open("?run=lexidril&args=sample.voc")
            p.running()
            p.settled(lambda: "Translate:" in p.screen_text())
            where = "%dx%d" % (width, height)
            check(inside_view(p, "#canvas") and inside_view(p, "#touchkeys"),
                  where + ": the screen and the on-screen keys are inside the view",
                  p.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                       "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight]"))
            # The line that matters, large, also with the on-screen keyboard up (a shorter view).
            line = lambda: p.js("const e = document.getElementById('line'), r = e.getBoundingClientRect();"
                                "return [e.textContent, parseFloat(getComputedStyle(e).fontSize), r.height > 0]")
            before = line()
            p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": width, "height": height * 45 // 100,
                                                                       "deviceScaleFactor": 2, "mobile": True})
            p.wait(lambda: p.js("return innerHeight") == height * 45 // 100, 3)
            if width < height:
                p.js("document.getElementById('keys').focus()")
                p.d.execute_cdp_cmd("Input.insertText", {"text": "éco"})
                p.settled()
            got = line()
            fits = p.js("const s = document.getElementById('canvas').getBoundingClientRect(),"
                        "      l = document.getElementById('line').getBoundingClientRect(), h = visualViewport.height;"
                        "return [s.width, s.top, s.bottom, l.top, l.bottom, h]")
            check(before[1] >= 18 and before[2] and "school" in before[0] and "Translate:" in before[0]
                  and got[2] and "school" in got[0] and (width > height or "Translate: éco" in got[0])
                  and fits[0] >= 64 and fits[1] >= 0 and fits[2] <= fits[5] + 1 and fits[3] >= 0 and fits[4] <= fits[5] + 1,
                  where + ": the word asked and the answer being typed in large text, with the screen, also with"
                  " the keyboard up", (before, got, fits))
            p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                                       "deviceScaleFactor": 2, "mobile": True})
            if width > height:
                p.click("stop")
                p.ended()
                continue
            p.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Escape", "code": "Escape",
                                                           "windowsVirtualKeyCode": 27})
            p.d.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Escape", "code": "Escape",
                                                           "windowsVirtualKeyCode": 27})
            p.settled(lambda: "Translate: éco" not in p.screen_text())
            p.js("document.activeElement.blur()")
            tap(p, "#canvas")
            check(p.wait(lambda: p.js("const e = document.activeElement; return e.tagName === 'TEXTAREA' && !e.readOnly"), 3),
                  where + ": a tap on the screen focuses an editable field", p.js("return document.activeElement.id"))
            p.d.execute_cdp_cmd("Input.insertText", {"text": "école"})
            tap(p, "#touchkeys [data-key=Enter]")
            p.settled()
            right = not p.red_message()
            # A word still being composed by an input method (underlined in the field): the
            # on-screen Enter, and the keyboard's, answer with it.
            for answer, by in [("professeur", "the on-screen Enter"), ("élève", "the keyboard's Enter")]:
                p.d.execute_cdp_cmd("Input.imeSetComposition", {"text": answer, "selectionStart": len(answer),
                                                                "selectionEnd": len(answer)})
                composed = p.js("return document.getElementById('keys').value") == answer
                if by == "the on-screen Enter":
                    tap(p, "#touchkeys [data-key=Enter]")
                else:
                    for kind in ("rawKeyDown", "char", "keyUp"):
                        p.d.execute_cdp_cmd("Input.dispatchKeyEvent", dict(
                            type=kind, key="Enter", code="Enter", windowsVirtualKeyCode=13,
                            **({"text": "\r"} if kind == "char" else {})))
                p.settled(lambda: "Translate:" in p.screen_text())
                check(composed and not p.red_message() and p.js("return document.getElementById('keys').value") == ""
                      and "Wrong, try once more" not in p.screen_text(),
                      where + ": a word being composed, then %s: the word is the answer (right)" % by,
                      (composed, p.screen_text()[-200:], p.js("return document.getElementById('keys').value")))
            p.d.execute_cdp_cmd("Input.insertText", {"text": "x"})
            tap(p, "#touchkeys [data-key=Enter]")
            p.settled()
            check(right and p.red_message() and p.js("return document.activeElement.id") == "keys",
                  where + ": text typed into the field and the on-screen Enter answer (right, then wrong);"
                  " the field keeps the focus")
            # Full screen keeps the on-screen keys and the field's focus.
            tap(p, "#fullscreen")
            p.wait(lambda: p.js("return !!document.fullscreenElement"), 3)
            check(p.js("return !!document.fullscreenElement") and inside_view(p, "#touchkeys") and inside_view(p, "#canvas")
                  and p.js("return document.activeElement.id") == "keys",
                  where + ": full screen keeps the screen, the on-screen keys and the field's focus",
                  p.js("return [document.fullscreenElement && document.fullscreenElement.tagName, document.activeElement.id]"))
            tap(p, "#touchkeys [data-key=c]")
            p.settled(lambda: "Finished" in p.screen_text())
            tap(p, "#touchkeys [data-key=Tab]")
            check(p.ended() == "exit code 0 (normal end)", where + ": the on-screen Ctrl-C and Tab end the exam", p.state())
        finally:
            p.quit()


def go_offline(p):
    """No network from here on: chromium's network emulation, or on another engine a server that
    closes every connection (Faults.offline, put back by the caller)."""
    if ENGINE == "chromium":
        p.d.execute_cdp_cmd("Network.enable", {})
        p.d.execute_cdp_cmd("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                                  "downloadThroughput": -1, "uploadThroughput": -1})
    else:
        Faults.offline = True


def link_runs(p, query, what):
    """A link's program starts (checked), and the page's Stop ends it."""
    p.open(query)
    check(p.running(), what, p.state())
    p.click("stop")
    p.ended()


def offline_case(port):
    p = Page(port)
    try:
        p.open("?")
        ready = p.wait(lambda: p.js("return !!navigator.serviceWorker.controller"), 20)
        check(ready and p.js("return document.querySelector('link[rel=manifest]') !== null"),
              "after one visit a service worker keeps the page; the page names its manifest")
        go_offline(p)
        p.d.refresh()
        check(p.wait(lambda: p.js("return document.readyState === 'complete' && !!document.getElementById('start-lexidril')")),
              "offline: the page reloads")
        for program in ["lexidril", "glyphron"]:
            p.click("start-" + program)
            check(p.running(), "offline: %s starts" % program.upper(), p.state())
            p.click("stop")
            p.ended()
        link_runs(p, "?run=glyphron&args=/o", "offline: a link starts GLYPHRON")
    finally:
        Faults.offline = False
        p.quit()
    # A first visit by a link whose run shows no screen (the help) keeps the page as well.
    p = Page(port)
    try:
        p.open("?run=glyphron&args=%3F")
        ready = p.wait(lambda: p.js("return !!navigator.serviceWorker.controller"), 20)
        check(ready and p.ended() == "exit code 0 (normal end)" and
              p.js("return document.querySelector('link[rel=manifest]') !== null"),
              "a help link's visit: a service worker keeps the page; the page names its manifest", p.state())
        if not ready:
            return
        go_offline(p)
        link_runs(p, "?run=lexidril&args=sample.voc",
                  "offline after a help link's visit: a link starts LEXIDRIL with sample.voc")
    finally:
        Faults.offline = False
        p.quit()


class Build:
    """A copy of the page's folder as another build: its id changed, and marks of its own (MARK) in
    page.js (window.lgTestPage), in each program's script (window.lgTestModules gets "MARK NAME")
    and in each module (a custom section "lgtest"), with the hashes that the service worker and
    the page check made to match."""

    def __init__(self, work, mark):
        self.dir = os.path.join(work, "build-" + mark)
        shutil.copytree(SITE, self.dir)
        worker = self.read("sw.js").decode()
        old = re.search(r'const BUILD = "([0-9a-f]{12})"', worker) or re.search(r'"lg-([0-9a-f]{12})"', worker)
        self.id = hashlib.sha256((old.group(1) + mark).encode()).hexdigest()[:12]
        for name in ("index.html", "sw.js"):
            self.write(name, self.read(name).replace(old.group(1).encode(), self.id.encode()))
        changed = {"page.js": b"\nwindow.lgTestPage = '%s';\n" % mark.encode()}
        for prog in ("lexidril", "glyphron"):
            changed[prog + ".js"] = b"\n(window.lgTestModules = window.lgTestModules || []).push('%s %s');\n" % (
                mark.encode(), prog.encode())
            name, payload = b"lgtest", mark.encode()
            body = bytes([len(name)]) + name + payload
            changed[prog + ".wasm"] = b"\0" + bytes([len(body)]) + body  # a custom section, at the end
        worker, page = self.read("sw.js"), self.read("index.html")
        for name, extra in changed.items():
            before = hashlib.sha256(self.read(name)).digest()
            self.write(name, self.read(name) + extra)
            after = hashlib.sha256(self.read(name)).digest()
            worker = worker.replace(before.hex().encode(), after.hex().encode())
            page = page.replace(base64.b64encode(before), base64.b64encode(after))
        self.write("sw.js", worker)
        self.write("index.html", page)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)


def builds_seen(p, program):
    """The build marks of the page and of the program's script and module that the page has loaded."""
    return p.d.execute_async_script("""
      const done = arguments[arguments.length - 1], program = arguments[0];
      const page = window.lgTestPage || null;
      const script = (window.lgTestModules || []).filter((m) => m.endsWith(" " + program)).map((m) => m.split(" ")[0]);
      if (typeof modules === "undefined" || !modules[program]) return done([page, script, null]);
      modules[program].then((m) => done([page, script, WebAssembly.Module.customSections(m.module, "lgtest")
                                           .map((b) => new TextDecoder().decode(b)).join()]), () => done([page, script, "none"]));
    """, program)


def new_version_said(p):
    return p.js("const n = document.getElementById('newbuild'); return !!n && !n.hidden && n.textContent")


def build_case(port, work):
    a, b = Build(work, "A"), Build(work, "B")
    Faults.site = a.dir
    p = Page(port)
    try:
        p.open("?")
        ready = p.wait(lambda: p.js("return !!navigator.serviceWorker.controller"), 20)
        check(ready and p.js("return window.lgTestPage") == "A", "build A: a service worker keeps its page")
        p.click("start-glyphron")
        check(p.running() and builds_seen(p, "glyphron") == ["A", ["A"], "A"], "build A: GLYPHRON runs build A's module",
              builds_seen(p, "glyphron"))
        first = p.d.current_window_handle

        # The site gets build B; a second tab's first load shows build A's page, and says that a new
        # version is ready.
        Faults.site = b.dir
        p.d.switch_to.new_window("tab")
        p.open("?")
        said = p.wait(lambda: new_version_said(p), 30)
        check(said and "new version" in said and p.js("return window.lgTestPage") == "A",
              "the first load after a new build: build A's page, which says that a new version is ready",
              (said, p.js("return window.lgTestPage")))
        second = p.d.current_window_handle

        # The first tab's run goes on under build A, and the tab says so too.
        p.d.switch_to.window(first)
        check(p.running(1) and p.wait(lambda: new_version_said(p), 10) and
              builds_seen(p, "glyphron") == ["A", ["A"], "A"],
              "a run when a new build comes goes on with its build; its page says that a new version is ready",
              (p.state(), new_version_said(p), builds_seen(p, "glyphron")))
        # Its next start takes build B: page and module.
        p.click("stop")
        p.ended()
        p.click("start-lexidril")
        check(p.wait(lambda: p.js("return window.lgTestPage") == "B" and "running" in p.state(), 20) and
              builds_seen(p, "lexidril") == ["B", ["B"], "B"] and not new_version_said(p),
              "the next start after a new build: build B's page runs build B's module", builds_seen(p, "lexidril"))

        # The second tab, still build A's page, starts LEXIDRIL with a picked file (which no reload
        # carries): build A's module, as the server has only build B's.
        p.d.switch_to.window(second)
        path = os.path.join(work, "picked.voc")
        shutil.copy(os.path.join(SITE, "sample.voc"), path)
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "picked.voc")
        p.click("start-lexidril")
        check(p.running() and builds_seen(p, "lexidril") == ["A", ["A"], "A"],
              "a tab of build A left open runs build A's module with build A's page", (p.state(), builds_seen(p, "lexidril")))
        p.click("stop")
        p.ended()
        caches = lambda: sorted(p.d.execute_async_script("caches.keys().then(arguments[0])"))
        check(caches() == sorted(["lg-" + a.id, "lg-" + b.id]), "build A's files stay while a page of it is open", caches())
        # The note's Reload now takes build B; build A's files go once no page of it is open.
        p.click("newbuild-reload")
        check(p.wait(lambda: p.js("return window.lgTestPage") == "B" and not new_version_said(p), 10) and
              p.wait(lambda: caches() == ["lg-" + b.id], 20),
              "Reload now takes build B, and build A's files go", (p.js("return window.lgTestPage"), caches()))
    finally:
        Faults.site = SITE
        p.quit()
    # A page that no worker keeps (the site serves none): its code comes from the server, which
    # has build B by the time a program first starts.
    Faults.site, Faults.no_worker = a.dir, True
    p = Page(port)
    try:
        p.open("?")
        check(p.js("return window.lgTestPage") == "A", "no worker: build A's page")
        Faults.site = b.dir
        p.click("start-lexidril")
        check(p.wait(lambda: "the site has a new version" in p.state(), 10) and new_version_said(p) and
              "B" not in builds_seen(p, "lexidril")[1],
              "no worker: build A's page does not run build B's module; it says that a new version is ready",
              (p.state(), new_version_said(p), builds_seen(p, "lexidril")))
        # The browser's reload takes build B: its page, and its module at the next start.
        p.d.refresh()
        p.click("start-lexidril")
        check(p.running() and builds_seen(p, "lexidril") == ["B", ["B"], "B"] and not new_version_said(p),
              "no worker: a reload takes build B", builds_seen(p, "lexidril"))
    finally:
        Faults.site, Faults.no_worker = SITE, False
        p.quit()


def missed_case(port, work):
    p = Page(port)
    try:
        web_engine.resize(p.d, (1366, 768))
        path = os.path.join(work, "four.voc")
        with open(path, "wb") as f:
            f.write("* four pairs\r\nEnglish\r\nFrench\r\n\r\n  school\r\nécole\r\nteacher \r\nprofesseur\r\n"
                    "pupil\r\nélève\r\nbook\r\nlivre\r\n".encode("utf-8"))
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "four.voc")
        p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='/e']").click()
        p.click("start-lexidril")
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        p.keys("école", Keys.ENTER)
        p.settled()
        for _ in range(2):
            p.keys("x", Keys.ENTER)
            p.settled()
        p.keys("élève", Keys.ENTER)
        p.settled()
        check(p.end_exam() == "exit code 0 (normal end)", "the exam broken off with Ctrl-C ends", p.state())
        offer = p.wait(lambda: p.visible("missed") and p.d.find_element(By.ID, "missed").text)
        check(offer and "1 pair answered wrong: teacher." in offer and "1 pair not reached" in offer and "book" in offer,
              "after the exam the page names the pairs answered wrong and those not reached", offer)
        # The exam's last screen (its percentages) stays, dimmed, and the offer is in view.
        shown = p.js("""const c = document.getElementById('canvas'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                        let lit = 0;
                        for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) lit++;
                        return [lit, document.getElementById('screen').classList.contains('ended'),
                                getComputedStyle(c).filter, c.getBoundingClientRect().height];""")
        check(shown[0] > 10000 and shown[1] and "brightness" in shown[2] and shown[3] > 100 and inside_view(p, "#missed"),
              "1366x768: after the end the last screen stays, dimmed, and the offer is in view", shown)
        saved = p.js("""return fetch(document.getElementById('save-missed').href).then((r) => r.arrayBuffer())
                        .then((b) => Array.from(new Uint8Array(b)))""")
        check(bytes(saved) == "English\r\nFrench\r\nteacher \r\nprofesseur\r\nbook\r\nlivre\r\n".encode("utf-8")
              and p.d.find_element(By.ID, "save-missed").get_attribute("download") == "missed-four.voc",
              "the missed pairs saved as a vocabulary file: titles and pairs as written", bytes(saved))
        p.click("drill-missed")
        p.running()
        check(p.d.find_element(By.ID, "commandline").text == "Command line: lexidril missed-four.voc /e",
              "the missed pairs are drilled again with the same switches", p.d.find_element(By.ID, "commandline").text)
        p.settled(lambda: "Translate:" in p.screen_text())
        check(p.js("return document.getElementById('screentext').textContent").count("teacher") == 1,
              "the drill asks the missed pair first")
        p.keys("professeur", Keys.ENTER)
        p.settled()
        p.keys("livre", Keys.ENTER)
        p.settled(lambda: "Finished" in p.screen_text())
        p.keys(Keys.TAB)
        check(p.ended() == "exit code 0 (normal end)" and not p.visible("missed"),
              "all answered right: nothing is offered", p.state())

        # A listing (/d) asks nothing: nothing is offered after it.
        path = os.path.join(work, "thirty.voc")
        with open(path, "w", encoding="utf-8") as f:
            f.write("English\nFrench\n" + "".join("word%d\nmot%d\n" % (i, i) for i in range(30)))
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "thirty.voc")
        p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='/d']").click()
        p.click("start-lexidril")
        p.running()
        for _ in range(10):
            if not p.settled(lambda: True, 5) or not p.js("return !!run"):
                break
            p.keys(Keys.TAB if "TAB" in p.screen_text() else Keys.ENTER)
        check(p.ended() == "exit code 0 (normal end)" and not p.visible("missed"),
              "after a listing (/d) nothing is offered", (p.state(), p.d.find_element(By.ID, "missed").text))
        p.click("again")  # and a listing broken off at its first page
        p.running()
        p.settled(lambda: "To continue" in p.screen_text())
        check(p.end_exam() == "exit code 0 (normal end)" and not p.visible("missed"),
              "after a listing (/d) broken off nothing is offered", (p.state(), p.d.find_element(By.ID, "missed").text))
    finally:
        p.quit()

    # A vocabulary of 200 000 pairs: the program reads the first 1000, and the page says so; its
    # end and the offer of the missed pairs come without the page's thread held up for long.
    p = Page(port)
    try:
        path = os.path.join(work, "huge.voc")
        with open(path, "w", encoding="utf-8") as f:
            f.write("English\r\nFrench\r\n" + "".join("word%d\r\nmot%d\r\n" % (i, i) for i in range(200000)))
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "huge.voc")
        p.click("start-lexidril")
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        told = p.wait(lambda: "first 1000" in p.note() and p.note())
        check(told and "more than 1000 pairs" in told and p.visible("note") and not p.js(
              "return document.getElementById('screen').contains(document.getElementById('note'))"),
              "a vocabulary of 200000 pairs: a note beside the screen says the first 1000 are drilled", p.note())
        # The page's long tasks from here on (where the browser reports them).
        measured = p.js("""window.lgLongest = 0;
          if (!PerformanceObserver.supportedEntryTypes || !PerformanceObserver.supportedEntryTypes.includes('longtask'))
            return false;
          new PerformanceObserver((l) => { for (const e of l.getEntries()) lgLongest = Math.max(lgLongest, e.duration); })
            .observe({ type: 'longtask' });
          return true;""")
        check(p.end_exam() == "exit code 0 (normal end)", "200000 pairs: Ctrl-C and Tab end the exam", p.state())
        offer = p.wait(lambda: p.visible("missed") and p.d.find_element(By.ID, "missed").text)
        check(offer and "1000 pairs not reached" in offer and "word0," in offer and "word999" not in offer
              and len(offer) < 600, "200000 pairs: the 1000 pairs read are offered, their first words named", offer)
        if measured:
            # 100 ms on an idle machine. On a loaded one (other programs on every core) the page's
            # thread gets only a share of a core and each task takes longer in proportion: the
            # limit grows with the load, and the check says so.
            load = os.getloadavg()[0] / (os.cpu_count() or 1)
            limit = 100 * max(1.0, 2 * load)
            longest = p.js("return lgLongest")
            check(longest < limit, "200000 pairs: no task of the page's over %d ms at the end (longest %d ms%s)"
                  % (limit, longest, "; the machine's load is %.1f a core, so not 100 ms" % load if limit > 100 else ""),
                  longest)
        else:
            print("skip the page's long tasks: this browser does not report them")
        saved = p.js("""return fetch(document.getElementById('save-missed').href).then((r) => r.text())""")
        check(saved.count("\r\n") == 2002 and saved.startswith("English\r\nFrench\r\nword0\r\nmot0\r\n"),
              "200000 pairs: the 1000 pairs read are saved", saved[:80])
    finally:
        p.quit()


# Reads the progress of --learn the page keeps in the browser's storage ([vocabulary, first, second,
# box] for each pair), or with `older` first makes every answer that many days older.
STORED = """
const older = arguments[0];
return new Promise((resolve, reject) => {
  const r = indexedDB.open("lexidril");
  r.onerror = () => resolve([]);
  r.onupgradeneeded = () => r.transaction.abort();  // no such database: none is made
  r.onsuccess = () => {
    const db = r.result, got = [];
    if (!db.objectStoreNames.contains("progress")) { db.close(); resolve(got); return; }
    const tx = db.transaction("progress", older ? "readwrite" : "readonly");
    tx.objectStore("progress").openCursor().onsuccess = (e) => {
      const c = e.target.result;
      if (!c) return;
      const v = c.value;
      if (older) { v.answered -= older; c.update(v); }
      got.push([v.vocabulary, v.first, v.second, v.box]);
      c.continue();
    };
    tx.oncomplete = () => { db.close(); resolve(got.sort((a, b) => a[1] < b[1] ? -1 : 1)); };
  };
});"""


def learn_case(port):
    with open(os.path.join(Faults.extra, "learn.voc"), "w", encoding="utf-8") as f:
        f.write("English\nFrench\nschool\nécole\nteacher\nprofesseur\npupil\nélève\nbook\nlivre\n")
    p = Page(port)

    def asked():
        return p.js("return run && run.exam ? run.exam.current : null")

    def give(answer, cond=lambda: True):
        p.keys(answer, Keys.ENTER)
        return p.settled(cond)

    def tick(**boxes):
        for value, on in boxes.items():
            box = p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='--%s']" % value)
            if box.is_selected() != on:
                box.click()

    def command_line():
        return p.d.find_element(By.ID, "commandline").text

    def start_ticked(args, learn, again):
        """A run of args with the option boxes ticked so; the command line they made, once the
        exam asks its first word."""
        p.open("?run=lexidril&args=" + args)
        p.running()
        p.click("stop")
        p.ended()
        tick(learn=learn, again=again)
        p.click("start-lexidril")
        p.running()
        line = command_line()
        p.settled(lambda: "Translate:" in p.screen_text())
        return line

    def finished():
        """Ctrl-C, the finishing prompt's screen text; Tab then ends the run."""
        p.ctrl("c")
        p.settled(lambda: "Finished" in p.screen_text())
        text = p.screen_text()
        p.keys(Keys.TAB)
        p.ended()
        return text

    try:
        url = p.origin + "/extra/learn.voc"
        # The option boxes make the command line; the first run: all four pairs are new.
        line = start_ticked("extra/learn.voc", learn=True, again=False)
        check(line == "Command line: lexidril extra/learn.voc --learn",
              "the --learn box: the option on the command line", line)
        first = asked()
        give("école")
        give("x", lambda: "Wrong, try once more" in p.screen_text())
        second = asked()
        give("x")
        third = asked()
        text = finished()
        check((first, second, third) == ("school", "teacher", "pupil"),
              "--learn, first run: the new pairs in the file's order", (first, second, third))
        check(all(re.search(r"\b%s\b" % part, text) for part in ["Words in each box", "new  2", "box 1  1", "box 2  1",
                                                                  "box 5  0", "today  2"]),
              "the progress picture on the last screen: the pairs in each box and those due today", text)
        # Windows side by side are parts of their own: a count of one window does not run into
        # the next one's label.
        said = p.js("return document.getElementById('said').textContent")
        check(not re.search(r"\d+ (today|box|new)", text + "\n" + said) and re.search(r"\btoday  2\b", said),
              "the progress picture for screen readers: each window's count apart from the next window's label",
              [line for line in (text + "\n" + said).splitlines() if "today" in line])
        stored = p.js(STORED, 0)
        check(stored == [[url, "school", "école", 2], [url, "teacher", "professeur", 1]],
              "each first answer is in the browser's storage, under the vocabulary's address", stored)
        kept = p.wait(lambda: p.visible("missed") and p.d.find_element(By.ID, "missed").text)
        check(kept and "kept in this browser" in kept and url in kept and "not reached" not in kept
              and "1 pair answered wrong: teacher." in kept,
              "after the run the page says where the progress is; pairs not due are not offered as missed", kept)

        # A reload starts the same run: only the pairs still due are asked.
        p.d.refresh()
        p.running()
        check(command_line() == "Command line: lexidril extra/learn.voc --learn" and
              p.d.find_element(By.CSS_SELECTOR, "#lexidril input[value='--learn']").is_selected(),
              "a reload of a --learn run: the option again, its box ticked", command_line())
        p.settled(lambda: "Translate:" in p.screen_text())
        seen = [asked()]
        give("élève")
        seen.append(asked())
        give("livre", lambda: "Finished" in p.screen_text())
        words = p.js("return run && run.exam ? Array.from(run.exam.asked.keys()) : null")
        p.keys(Keys.TAB)
        p.ended()
        check(seen == ["pupil", "book"] and "school" not in words and "teacher" not in words,
              "after a reload only what is due is asked (the pairs answered wait for their day)", (seen, words))

        # Then nothing is due until tomorrow.
        tomorrow = p.js("const t = new Date(), d = new Date(t.getFullYear(), t.getMonth(), t.getDate() + 1);"
                        "return [d.getFullYear(), d.getMonth() + 1, d.getDate()]")
        p.d.refresh()
        p.running()
        p.settled(lambda: "Finished" in p.screen_text())
        text = p.screen_text()
        p.keys(Keys.TAB)
        check(p.ended() == "exit code 0 (normal end)" and
              "Nothing due; the next word is due on %04d-%02d-%02d" % tuple(tomorrow) in text,
              "the next reload: nothing is due, and the day the next pair is", text)

        # A visit days later (the answers made three days older): all four are due, the longest
        # overdue first (box 1 since three days, then box 2), one stored answer a pair.
        p.js(STORED, 3)
        p.d.refresh()
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        seen = [asked()]
        give("professeur")
        seen.append(asked())
        finished()
        stored = p.js(STORED, 0)
        check(seen == ["teacher", "school"] and [r[3] for r in stored] == [2, 2, 2, 2] and len(stored) == 4,
              "days later: the longest overdue first; the answer moves its pair (box 1 -> 2)", (seen, stored))

        # Storage the browser refuses (blocked, or a private window) or that never answers, a
        # database of a later layout (left as it is): a message in the exam's window, and the exam
        # goes on, asking every pair.
        refuse = """IDBFactory.prototype.open = function () {
                      throw new DOMException("The user denied permission to access the database.", "SecurityError"); };"""
        silent = "IDBFactory.prototype.open = function () { return {}; }; progress.WAIT_MS = 300;"
        later = """return new Promise((resolve) => {
                     const r = indexedDB.open("lexidril", 2);
                     r.onsuccess = () => { r.result.close(); resolve(true); };
                     r.onerror = () => resolve(false); });"""
        for what, setup, said in [
                ("storage refused", refuse, ["Progress not kept: the browser keeps no storage here", "SecurityError"]),
                ("storage that never answers", silent, ["Progress not kept: the browser keeps no storage here",
                                                         "TimeoutError"]),
                ("a later layout of the database", later,
                 ["Progress not kept: its store is of a newer version", "left as it is in this browser"])]:
            p.open("?run=lexidril&args=extra/learn.voc")
            p.running()
            p.click("stop")
            p.ended()
            p.js(setup)
            tick(learn=True, again=False)
            p.click("start-lexidril")
            p.running()
            p.settled(lambda: "Translate:" in p.screen_text())
            text, first = p.screen_text(), asked()
            finished()
            told = p.wait(lambda: p.visible("missed") and p.d.find_element(By.ID, "missed").text)
            check(all(s in text for s in said) and first == "school" and told and "not kept" in told,
                  what + ": the message in the exam's window, the exam goes on from the first pair, the page says so",
                  (text, first, told))
        check(len(p.js(STORED, 0)) == 4, "the database of a later layout is left as it is")
    finally:
        p.quit()

    # --again: a pair missed at both tries is asked again after the last one.
    p = Page(port)
    try:
        line = start_ticked("extra/learn.voc%20/e", learn=False, again=True)
        check(line == "Command line: lexidril extra/learn.voc /e --again",
              "the --again box: the option on the command line", line)
        for answer in ["école", "x", "x", "élève", "livre"]:
            give(answer)
        p.settled(lambda: "Missed words again: 1" in p.screen_text())
        again = asked()
        give("professeur", lambda: "Finished" in p.screen_text())
        p.keys(Keys.TAB)
        check(again == "teacher" and p.ended() == "exit code 0 (normal end)",
              "--again: the pair missed is asked again, and answered right the exam ends", (again, p.state()))

        # A link with an option before the file: the option is no file name for the page either.
        p.open("?run=lexidril&args=--learn%20extra/learn.voc")
        p.running()
        p.settled(lambda: "Translate:" in p.screen_text())
        first = asked()
        finished()
        kept = p.wait(lambda: p.visible("missed") and p.d.find_element(By.ID, "missed").text)
        check(first == "school" and kept and p.origin + "/extra/learn.voc" in kept and not p.note(),
              "a link naming --learn before the file: the file is the vocabulary, its progress kept", (first, kept, p.note()))

        # More than 1000 pairs: --learn keeps them all, and the page's note says so; a listing
        # (/d) shows the first 1000.
        with open(os.path.join(Faults.extra, "many.voc"), "w", encoding="utf-8") as f:
            f.write("English\nFrench\n" + "".join("word%d\nmot%d\n" % (i, i) for i in range(1005)))
        told = {}
        for args in ("extra/many.voc%20--learn", "extra/many.voc%20--learn%20/d"):
            p.open("?run=lexidril&args=" + args)
            p.running()
            told[args] = p.wait(lambda: "more than 1000 pairs" in p.note() and p.note())
        check("keeps every pair's progress" in (told["extra/many.voc%20--learn"] or "")
              and "reads the first 1000" not in (told["extra/many.voc%20--learn"] or "")
              and "reads the first 1000" in (told["extra/many.voc%20--learn%20/d"] or ""),
              "more than 1000 pairs with --learn: the note says every pair's progress is kept (the listing: the first 1000)",
              told)
    finally:
        p.quit()


# The page's reading of a file with the readers' module (pageSide.readForeign, as LEXIDRIL's
# module asks for it), the Words' block (exam/readers/words_block.h) decoded.
READ_FOREIGN = """
const [format, b64, name, done] = arguments;
const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
if (typeof pageSide.readForeign !== "function") return done({ failed: "the page has no readers" });
pageSide.readForeign(format, bytes, name, 1001).then((got) => {
  if (!got.block) return done({ failed: got.loaded ? "reading" : "loading" });
  const w = new Uint32Array(got.block.buffer, 0, got.block.length / 4);
  const error = new TextDecoder().decode(got.block.subarray(12, 12 + w[2]));
  let at = 3 + Math.ceil(w[2] / 4), n = w[at++];
  const lines = [];
  while (n--) {
    const len = w[at++];
    lines.push(String.fromCodePoint(...w.subarray(at, at + len)));
    at += len;
  }
  done({ lines, error, cloze: w[1] });
});"""
FORMATS = {"delimited": 1, "kvtml": 2, "package": 3}  # exam::readers::Format
KWORDQUIZ = "/usr/share/kwordquiz/examples/example.kvtml"


def drill(p, path, titles, word, answer, what, missed=None):
    """Picks the file, starts LEXIDRIL on it and answers its first word right; Ctrl-C then leaves
    the pairs after it unreached, which the page offers (missed: the words it names)."""
    p.d.find_element(By.ID, "vocfile").send_keys(path)
    p.wait(lambda: p.d.find_element(By.ID, "vocname").text == os.path.basename(path))
    p.click("start-lexidril")
    # The screen's text: the titles' row, then the word asked (and its translation once answered).
    asked = p.running() and p.settled(lambda: "Translate:" in p.screen_text(), 30)
    rows = p.screen_text().split("\n")
    heads = "  ".join(titles)
    check(asked and heads in rows and rows[rows.index(heads) + 1] == word,
          what + ": its titles, its first word asked", (p.state(), rows))
    if not asked:
        return
    p.keys(answer, Keys.ENTER)
    p.settled(lambda: word + "  " + answer in p.screen_text().split("\n"))
    rows = p.screen_text().split("\n")
    check(word + "  " + answer in rows and "Wrong:  0.0 %" in rows and not p.red_message(),
          what + ": the first word answered right", rows)
    check(p.end_exam() == "exit code 0 (normal end)", what + ": the exam ends as usual", (p.state(), p.panel()))
    if missed:
        offer = p.js("return document.getElementById('missed').hidden ? '' : document.getElementById('missed').textContent")
        check(("not reached or not answered (the exam was broken off): %s." % missed) in offer,
              what + ": the offer names the pairs not reached", offer)


def foreign_case(port, work):
    table = json.load(open(os.path.join(ROOT, "tests", "fixtures", "reader_pairs.json"), encoding="utf-8"))
    p = Page(port)
    try:
        p.open("?")
        p.wait(lambda: p.js("return typeof pageSide === 'object'"))
        p.d.set_script_timeout(60)
        for c in table:
            path = c["file"] if c["file"].startswith("/") else os.path.join(ROOT, c["file"])
            if not os.path.exists(path):
                print("skip %s (not installed)" % c["file"])
                continue
            data = base64.b64encode(open(path, "rb").read()).decode()
            got = p.d.execute_async_script(READ_FOREIGN, FORMATS[c["format"]], data, os.path.basename(path))
            want = {"lines": c.get("lines", []), "error": c.get("error", ""), "cloze": c.get("cloze", 0)}
            check(got == want, "the page reads %s as the terminal does" % c["file"], (got, want))

        # Picked and drilled: a card package made by a package writer, and KWordQuiz's example.
        shutil.copy(os.path.join(ROOT, "tests", "fixtures", "npm-deck.apkg"), work)
        p.open("?")
        drill(p, os.path.join(work, "npm-deck.apkg"), ("Front", "Back"), "dog", "chien", "a picked card package",
              "house, pupil, to be")
        if os.path.exists(KWORDQUIZ):
            shutil.copy(KWORDQUIZ, work)
            p.open("?")
            drill(p, os.path.join(work, "example.kvtml"), ("English", "German"), "one", "ein", "a picked KVTML file",
                  "two, three, four, five, six, seven, eight, nine")

        # A link's file (?file=) from the site: read as a picked one is.
        if os.path.exists(KWORDQUIZ):
            shutil.copy(KWORDQUIZ, Faults.extra)
            p.open("?run=lexidril&file=extra/example.kvtml")
            asked = p.running() and p.settled(lambda: "Translate:" in p.screen_text(), 30)
            rows = p.screen_text().split("\n")
            check(asked and "English  German" in rows and rows[rows.index("English  German") + 1] == "one",
                  "a link's KVTML file (?file=) is drilled", (p.state(), rows))
            p.end_exam()

        # Bad packages: the native program's message, naming the file, and its exit status.
        shutil.copy(os.path.join(ROOT, "tests", "fixtures", "readers", "cut.apkg"), work)
        with zipfile.ZipFile(os.path.join(work, "bomb.apkg"), "w", zipfile.ZIP_DEFLATED) as z:
            with z.open("collection.anki2", "w", force_zip64=True) as entry:
                zeros = bytes(1 << 20)
                for _ in range(64):
                    entry.write(zeros)
        for name, what in [("cut.apkg", "a package cut short"), ("bomb.apkg", "a zip bomb (64 MiB of zeros)")]:
            want, want_code = terminal_output("lexidril", [name], work)
            p.open("?")
            p.d.find_element(By.ID, "vocfile").send_keys(os.path.join(work, name))
            p.wait(lambda: p.d.find_element(By.ID, "vocname").text == name)
            p.click("start-lexidril")
            state = p.ended(30)
            check(want_code == 65 and state and state.startswith("exit code 65 ") and p.panel() == want,
                  what + ": the native program's message and exit status", (state, p.panel(), want))

        # Offline after one visit: the service worker has kept the readers' module too.
        ready = p.wait(lambda: p.js("return !!navigator.serviceWorker.controller"), 20)
        if ready and os.path.exists(KWORDQUIZ):
            go_offline(p)
            p.d.refresh()
            p.wait(lambda: p.js("return document.readyState === 'complete' && !!document.getElementById('vocfile')"))
            drill(p, os.path.join(work, "example.kvtml"), ("English", "German"), "one", "ein",
                  "offline after one visit, a picked KVTML file")
        else:
            check(ready, "after one visit a service worker keeps the page")
    finally:
        Faults.offline = False
        p.quit()
    # Readers that cannot be loaded: the data-error status and a message that says so; picked
    # again once they can be, the file opens.
    Faults.missing.add("lexidril-readers.wasm")
    Faults.no_worker = True
    p = Page(port)
    try:
        path = os.path.join(work, "npm-deck.apkg")
        p.open("?")
        p.d.find_element(By.ID, "vocfile").send_keys(path)
        p.wait(lambda: p.d.find_element(By.ID, "vocname").text == "npm-deck.apkg")
        p.click("start-lexidril")
        state = p.ended(30)
        check(state and state.startswith("exit code 65 ") and "npm-deck.apkg is a card package, and the page could "
              "not load its readers" in p.panel(), "readers that cannot be loaded: a message that says so",
              (state, p.panel()))
        Faults.missing.discard("lexidril-readers.wasm")
        again = os.path.join(work, "again.apkg")
        shutil.copy(path, again)
        drill(p, again, ("Front", "Back"), "dog", "chien", "the readers loaded at the next try")
    finally:
        Faults.missing.discard("lexidril-readers.wasm")
        Faults.no_worker = False
        p.quit()


def main():
    work = tempfile.mkdtemp(prefix="lgreach-")
    Faults.extra = os.path.join(work, "extra")
    os.makedirs(os.path.join(Faults.extra, "lists"))
    server = serve()
    port = server.server_address[1]
    only = sys.argv[3:]
    try:
        for name, run in [("failures", lambda: failures_case(port)), ("files", lambda: files_case(port, work)),
                          ("faults", lambda: faults_case(port)), ("reader", lambda: reader_case(port)),
                          ("touch", lambda: touch_case(port)), ("offline", lambda: offline_case(port)),
                          ("missed", lambda: missed_case(port, work)), ("learn", lambda: learn_case(port)),
                          ("foreign", lambda: foreign_case(port, work)), ("build", lambda: build_case(port, work))]:
            if not only or name in only:
                run()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
