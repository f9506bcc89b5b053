#!/usr/bin/python3
"""Compares builds of the page on one figure, navigation -> first full screen on a first visit
(by hand, not a test): each round loads the minimal emscripten page and a link of each build once,
in an order shuffled anew for each round, in one headless chromium; it prints each build's median,
its ratio to the minimal page's median, and the per-round difference from the first build (median
and quartiles), which is what tells a change from the machine's drift over the run.

  bench/web_ab.py --runs 50 before=/tmp/web-before after=build/web
  bench/web_ab.py --query '?run=glyphron' a=DIR b=DIR

Each NAME=DIR is a site folder as the web build writes it (build/web); the minimal page is
build/web-baseline (cmake --build --preset web --target web_baseline).

On the 2 cores of the development machine the same build's figure moves by 10 to 20 % from one
run to the next while the paired differences stay put, so a change is read from those.
"""
import argparse
import os
import random
import statistics
import sys
import tempfile

import web_bench


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=40, help="rounds (one load of each page a round)")
    ap.add_argument("--query", default="?run=lexidril&args=sample.voc", help="the link loaded from each build")
    ap.add_argument("--baseline", default=os.path.join(web_bench.BUILD, "web-baseline"))
    ap.add_argument("builds", nargs="+", metavar="NAME=DIR")
    args = ap.parse_args()
    builds = dict(b.split("=", 1) for b in args.builds)
    if "base" in builds or len(builds) != len(args.builds):
        sys.exit("name each build once, and none of them base")
    with tempfile.TemporaryDirectory() as root:
        for name, site in list(builds.items()) + [("base", args.baseline)]:
            os.symlink(os.path.abspath(site), os.path.join(root, name))
        with web_bench.serve(root) as base:
            urls = {"base": base + "base/index.html"}
            urls.update((name, base + name + "/index.html" + args.query) for name in builds)
            d = web_bench.browser()
            try:
                d.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
                for url in urls.values():
                    web_bench.first_frame(d, url)  # each page once before the rounds
                times = {k: [] for k in urls}
                for _ in range(args.runs):
                    order = list(urls)
                    random.shuffle(order)
                    for k in order:
                        times[k].append(web_bench.first_frame(d, urls[k]))
            finally:
                d.quit()
    first = next(iter(builds))
    base_median = statistics.median(times["base"])
    print("| page | median | ratio | difference from %s: median (quartiles) |" % first)
    print("|---|---|---|---|")
    for k, v in times.items():
        diffs = sorted(x - y for x, y in zip(v, times[first]))
        q = statistics.quantiles(diffs, n=4) if len(diffs) > 1 else [diffs[0]] * 3
        print("| %s | %.1f ms | %.2f | %+.1f ms (%+.1f, %+.1f) |" % (
            k, statistics.median(v), statistics.median(v) / base_median, q[1], q[0], q[2]))


if __name__ == "__main__":
    main()
