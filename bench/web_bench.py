#!/usr/bin/python3
"""Figures of the browser page (by hand, not a test), against the smallest emscripten page that
draws a 320x200 canvas (bench/baselines/web_baseline.c), in headless chromium on this machine:

- transfer size: each program's JavaScript + WebAssembly gzipped, and the whole page;
- navigation -> first full screen (medians of interleaved loads, the browser's cache off): a first
  visit (the page's service worker bypassed) and a later one (the page served by its worker), in
  one browser that keeps the modules it compiled from load to load; and a first visit in a fresh
  browser for each load, which compiles the module's functions as they are first called;
- tasks on the page's main thread while a program waits at a prompt for 3 s (from a trace);
- the show time of the game's first row and the exam's wrong-answer tones, as the page times them;
- the time LEXIDRIL --learn takes to store an answer in the browser's storage (IndexedDB).

  tools/run-web --no-serve && cmake --build --preset web --target web_baseline && bench/web_bench.py [--runs 7]

--build DIR measures another build's folders (DIR/web, DIR/web-baseline), for comparing two builds
of the page one after the other.

--breakdown also prints, for each program, where its start time goes (medians, ms from navigation):
the module's arrival, the end of its compilation and instantiation, the program's start and its
first frame. It wraps the page's WebAssembly calls, so its loads are not the ones timed above.
"""
import argparse
import contextlib
import gzip
import json
import os
import socket
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
SITE = os.path.join(BUILD, "web")


def gz(*names, site=SITE):
    return sum(len(gzip.compress(open(os.path.join(site, n), "rb").read(), 9)) for n in names)


# Logs what the page asks of the canvas and of Web Audio, with the page's clock.
PROBE = """
window.probe = [];
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function() {
  window.probe.push(["frame", performance.now()]); return put.apply(this, arguments); };
const set = AudioParam.prototype.setValueAtTime;
AudioParam.prototype.setValueAtTime = function(v, t) {
  window.probe.push(["freq", performance.now(), v]); return set.apply(this, arguments); };
const stop = AudioScheduledSourceNode.prototype.stop;
AudioScheduledSourceNode.prototype.stop = function(t) {
  window.probe.push(["stop", performance.now(), t]); return stop.apply(this, arguments); };
"""


# Marks the page's compilation and instantiation of its module, and the start of the program.
BREAKDOWN_PROBE = """
(function () {
  const mark = (name, p) => p.then((r) => { performance.mark(name); return r; });
  const cs = WebAssembly.compileStreaming, inst = WebAssembly.instantiate;
  WebAssembly.compileStreaming = function () { return mark("compiled", cs.apply(this, arguments)); };
  WebAssembly.instantiate = function () { return mark("instantiated", inst.apply(this, arguments)); };
  const ccall = (M) => { const c = M.ccall; M.ccall = function () { performance.mark("run"); return c.apply(this, arguments); }; };
  for (const f of ["createLexidril", "createGlyphron"]) {
    let factory;
    Object.defineProperty(window, f, { configurable: true, get: () => factory && ((config) => factory(config).then((M) => { ccall(M); return M; })),
                                        set: (v) => { factory = v; } });
  }
})();
"""


def breakdown(d, url, runs):
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": BREAKDOWN_PROBE})
    steps = {}
    for _ in range(runs):
        first_frame(d, url)
        got = d.execute_script("""
          const o = {};
          for (const r of performance.getEntriesByType("resource")) {
            const name = r.name.split("/").pop().split("?")[0];
            if (/[.](js|wasm|voc)$/.test(name)) o[name + " arrived"] = r.responseEnd;
          }
          for (const m of performance.getEntriesByType("mark")) o[m.name] = m.startTime;
          o["first frame"] = window.lgFirstFrame_ms;
          return o;""")
        for k, v in got.items():
            steps.setdefault(k, []).append(v)
    return sorted(((statistics.median(v), k) for k, v in steps.items()))


@contextlib.contextmanager
def serve(directory):
    """Python's web server on `directory`, at a free port of 127.0.0.1: yields its address."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                               "--directory", directory], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.time() + 10
        while True:  # until it answers
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.time() > end or server.poll() is not None:
                    raise RuntimeError("the web server did not start")
                time.sleep(0.05)
        yield "http://127.0.0.1:%d/" % port
    finally:
        server.terminate()
        server.wait()


def browser():
    o = Options()
    o.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=1000,1000", "--autoplay-policy=no-user-gesture-required"]:
        o.add_argument(a)
    o.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    o.add_experimental_option("perfLoggingPrefs", {"traceCategories": "toplevel,devtools.timeline"})
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    d.execute_cdp_cmd("Network.enable", {})
    d.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    return d


# The answers whose storing (--learn) is timed.
STORED_ANSWERS = 20


def first_frame(d, url):
    d.get(url)
    end = time.time() + 20
    while time.time() < end:
        t = d.execute_script("return window.lgFirstFrame_ms")
        if t:
            return t
        time.sleep(0.01)
    raise RuntimeError("no frame from " + url)


def long_tasks(d, seconds=3.0):
    """Tasks on the page's main thread while it waits `seconds`, from the trace: between two
    console.timeStamp marks made from the page (their own tasks left out). ChromeDriver hands
    the trace over once: call this once per browser."""
    d.execute_script("console.timeStamp('lg-idle-start')")
    time.sleep(seconds)
    d.execute_script("console.timeStamp('lg-idle-end')")
    time.sleep(1.0)
    events = [t for e in d.get_log("performance")
              for m in [json.loads(e["message"])["message"]] if m.get("method") == "Tracing.dataCollected"
              for t in m["params"].get("value", [m["params"]])]
    marks = {t["args"]["data"]["message"]: t for t in events
             if t.get("name") == "TimeStamp" and t.get("args", {}).get("data", {}).get("message", "").startswith("lg-idle")}
    a, b = marks["lg-idle-start"], marks["lg-idle-end"]
    thread = (a["pid"], a["tid"])
    tasks = [t for t in events if (t.get("pid"), t.get("tid")) == thread and t.get("ph") == "X"
             and t.get("name") in ("RunTask", "ThreadControllerImpl::RunTask") and a["ts"] < t["ts"]
             and t["ts"] + t.get("dur", 0) < b["ts"]]
    # The mark tasks themselves contain the marks; the rest is the page's own work.
    tasks = [t for t in tasks if not (t["ts"] <= a["ts"] <= t["ts"] + t["dur"] or t["ts"] <= b["ts"] <= t["ts"] + t["dur"])]
    # The page's own work: tasks that run its script (events, timers, animation frames) or draw.
    page_events = {"FunctionCall", "TimerFire", "FireAnimationFrame", "EventDispatch", "EvaluateScript",
                   "v8.callFunction", "Paint", "Layout", "UpdateLayoutTree", "PrePaint"}
    for t in tasks:
        t["page"] = any(e.get("name") in page_events for e in events if (e.get("pid"), e.get("tid")) == thread
                        and t["ts"] <= e.get("ts", 0) <= t["ts"] + t["dur"])
    if os.environ.get("LG_BENCH_VERBOSE"):
        for t in tasks:
            inner = sorted({e.get("name") for e in events if (e.get("pid"), e.get("tid")) == thread
                            and t["ts"] <= e.get("ts", 0) <= t["ts"] + t["dur"]} - {t["name"]})
            print("task %.2f ms at +%.0f ms: %s %s" % (t["dur"] / 1000, (t["ts"] - a["ts"]) / 1000,
                                                 t.get("args", {}).get("src_func", ""), ", ".join(inner)))
    return tasks


def idle_row(what, tasks):
    page = [t for t in tasks if t["page"]]
    return ("%s, 3 s: the page's tasks (over 1 ms); the browser's own tasks, their time" % what,
            "%d (%d); %d, %.1f ms" % (len(page), sum(t["dur"] > 1000 for t in page),
                                      len(tasks) - len(page), sum(t["dur"] for t in tasks if not t["page"]) / 1000),
            "", "", "0 (0)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--breakdown", action="store_true", help="where each program's start time goes")
    ap.add_argument("--build", default=BUILD, help="the folder that holds web/ and web-baseline/")
    args = ap.parse_args()
    rows = []
    with serve(args.build) as base:
        site = os.path.join(args.build, "web")
        page = gz("index.html", "page.js", site=site)
        lex, gly = gz("lexidril.js", "lexidril.wasm", site=site), gz("glyphron.js", "glyphron.wasm", site=site)
        bl = gz("web_baseline.js", "web_baseline.wasm", "index.html", site=os.path.join(args.build, "web-baseline"))
        rows.append(("transfer, gzip: LEXIDRIL js + wasm (8x16 font inside)", "%.1f KB" % (lex / 1000), "", "", "<= 250 KB"))
        rows.append(("transfer, gzip: GLYPHRON js + wasm", "%.1f KB" % (gly / 1000), "", "", "<= 250 KB"))
        rows.append(("transfer, gzip: the page with both (html, page.js, both modules)",
                     "%.1f KB" % ((page + lex + gly) / 1000), "%.1f KB" % (bl / 1000), "", "<= 400 KB + font"))

        urls = {"base": base + "web-baseline/index.html",
                "gly": base + "web/index.html?run=glyphron",
                "lex": base + "web/index.html?run=lexidril&args=sample.voc"}
        # A first visit (the page's service worker bypassed) and a later one (the page and its
        # files served by the worker, which the first load of the browser installs).
        for visit, bypass in (("first visit", True), ("later visit", False)):
            d = browser()
            try:
                if bypass:
                    d.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
                else:
                    for k in ("gly", "lex"):
                        first_frame(d, urls[k])
                        d.execute_async_script("navigator.serviceWorker.ready.then(() => arguments[0]())")
                times = {"base": [], "gly": [], "lex": []}
                for _ in range(args.runs):
                    for k in ("base", "gly", "lex"):
                        times[k].append(first_frame(d, urls[k]))
                med = {k: statistics.median(v) for k, v in times.items()}
                rows.append(("navigation -> first full screen, %s: GLYPHRON" % visit, "%.0f ms" % med["gly"],
                             "%.0f ms" % med["base"], "%.2f" % (med["gly"] / med["base"]), "<= 1.5"))
                rows.append(("navigation -> first full screen, %s: LEXIDRIL (sample.voc)" % visit,
                             "%.0f ms" % med["lex"], "%.0f ms" % med["base"], "%.2f" % (med["lex"] / med["base"]),
                             "<= 1.5"))
            finally:
                d.quit()
        # A first visit in a browser that has compiled nothing yet: a browser of its own for each
        # load (the loads above share one, which keeps the modules it compiled for the next load).
        times = {"base": [], "gly": [], "lex": []}
        for _ in range(args.runs):
            for k in ("base", "gly", "lex"):
                d = browser()
                try:
                    d.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
                    d.get(base + "web/nothing-here")  # the site's renderer started
                    times[k].append(first_frame(d, urls[k]))
                finally:
                    d.quit()
        med = {k: statistics.median(v) for k, v in times.items()}
        for k, name in (("gly", "GLYPHRON"), ("lex", "LEXIDRIL (sample.voc)")):
            rows.append(("navigation -> first full screen, first visit, fresh browser: %s" % name, "%.0f ms" % med[k],
                         "%.0f ms" % med["base"], "%.2f" % (med[k] / med["base"]), ""))
        # GLYPHRON: the first row's show time, then 3 s at the prompt.
        d = browser()
        try:
            first_frame(d, urls["gly"])
            time.sleep(2.5)
            frames = [p[1] for p in d.execute_script("return window.probe") if p[0] == "frame"]
            rows.append(("GLYPHRON: show time of the first row (2000 ms), frame to frame",
                         "%.1f ms" % (frames[1] - frames[0]), "", "", "within 17 ms"))
            rows.append(idle_row("GLYPHRON at a prompt", long_tasks(d)))

        finally:
            d.quit()
        # LEXIDRIL: a wrong answer's tones, then 3 s at the prompt.
        d = browser()
        try:
            first_frame(d, urls["lex"])
            d.execute_script("window.probe.length = 0")
            el = d.switch_to.active_element
            el.send_keys("x\n")
            time.sleep(1.0)
            probe = d.execute_script("return window.probe")
            sound = [p for p in probe if p[0] in ("freq", "stop")]
            lengths = []
            for a, b in zip(sound, sound[1:]):
                if a[0] == "freq" and a[2] > 0:
                    lengths.append("%.0f Hz %.1f ms" % (a[2], b[1] - a[1]))
            rows.append(("LEXIDRIL wrong-answer sound (300 Hz then 200 Hz, 200 ms each)", ", ".join(lengths), "", "",
                         "within 17 ms"))
            time.sleep(2.0)  # the browser notes the end of the sound
            rows.append(idle_row("LEXIDRIL at \"Translate: \"", long_tasks(d)))
        finally:
            d.quit()
        # LEXIDRIL --learn: each first answer stored in the browser's storage before the next word.
        d = browser()
        try:
            first_frame(d, base + "web/index.html?run=lexidril&args=sample.voc%20/q%20--learn")
            d.execute_script("""window.lgSaves = [];
              const save = progress.save.bind(progress);
              progress.save = async (...a) => {
                const t0 = performance.now(), r = await save(...a);
                lgSaves.push(performance.now() - t0);
                return r;
              };""")
            el = d.switch_to.active_element
            for _ in range(2 * STORED_ANSWERS):  # each word wrong at both tries: one answer stored
                el.send_keys("x\n")
            end = time.time() + 30
            while time.time() < end and d.execute_script("return lgSaves.length") < STORED_ANSWERS:
                time.sleep(0.05)
            saves = d.execute_script("return lgSaves")
            rows.append(("LEXIDRIL --learn: an answer stored (IndexedDB, a transaction of its own), median of %d"
                         % len(saves), "%.1f ms" % statistics.median(saves) if saves else "none", "", "", ""))
        finally:
            d.quit()
        if args.breakdown:
            for name, url in (("LEXIDRIL (sample.voc)", urls["lex"]), ("GLYPHRON", urls["gly"])):
                d = browser()
                try:
                    print("%s, ms from navigation (medians): %s" % (name, ", ".join(
                        "%s %.0f" % (k, t) for t, k in breakdown(d, url, args.runs))))
                finally:
                    d.quit()
    print("| figure | ours | baseline | ratio | target |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
