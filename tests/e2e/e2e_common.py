"""What every end-to-end script shares: its checks and its command line of named cases.

A script names its cases in a dict (name: function without arguments) and ends with
`e2e_common.main(CASES)`. Its command line is

    script.py [--list] [--case NAME]... ARGUMENTS...

--list prints the case names, one a line (CMake registers each as its own ctest test, see
cases.cmake); --case runs only the named cases, in the order given (without it: every case).
Each check prints "ok" or "FAIL" with what it checked. A case that raises fails with its traceback
and the next case still runs. The exit status is 1 when any check failed, 2 for a bad command line.
"""
import os
import sys
import time
import traceback

passes, failures = [], []


def check(cond, what, context=None):
    """Records one check. On a failure, context is printed too: a list as indented lines, anything
    else after the check's text."""
    cond = bool(cond)
    if cond or context is None:
        print(("ok   " if cond else "FAIL ") + what)
    elif isinstance(context, list):
        print("FAIL " + what)
        print("\n".join("     | " + str(line) for line in context))
    else:
        print("FAIL %s: %r" % (what, context))
    (passes if cond else failures).append(what)
    return cond


class WaitTimeout(AssertionError):
    """A wait that ran out of time: what was awaited, how long, and the last value seen."""


def wait(cond, limit=10.0, what=None, interval=0.02):
    """Polls cond() every `interval` seconds until it returns a true value or `limit` seconds have
    passed, and returns the last value it returned (so a false one when time ran out). With
    `what`, running out of time raises WaitTimeout naming it instead. A wait on what the user
    would see (a row of the screen, a pixel, a window, a file, a process's end) is the one way the
    tests wait: a fixed sleep stays only where a duration is what is measured, or where a key is
    typed at a chosen moment on purpose."""
    end = time.monotonic() + limit
    while True:
        value = cond()
        if value or time.monotonic() >= end:
            break
        time.sleep(interval)
    if not value and what is not None:
        raise WaitTimeout("%s: not within %.1f s (last %s)" % (what, limit, repr(value)[:300]))
    return value


def _split(argv):
    """(--list given, the cases asked for, the other arguments)."""
    listing, cases, rest = False, [], []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--list":
            listing = True
        elif a == "--case" and i + 1 < len(argv):
            cases.append(argv[i + 1])
            i += 1
        elif a.startswith("--case="):
            cases.append(a[len("--case="):])
        else:
            rest.append(a)
        i += 1
    return listing, cases, rest


def args(count, usage):
    """The script's `count` arguments as absolute paths (empty ones with --list, which needs none)."""
    listing, _, rest = _split(sys.argv[1:])
    if listing:
        return [""] * count if count > 1 else ""
    if len(rest) != count:
        print("usage: %s [--list] [--case NAME]... %s" % (os.path.basename(sys.argv[0]), usage), file=sys.stderr)
        sys.exit(2)
    paths = [os.path.abspath(a) for a in rest]
    return paths if count > 1 else paths[0]


def main(cases):
    listing, wanted, _ = _split(sys.argv[1:])
    if listing:
        print("\n".join(cases))
        return
    unknown = [c for c in wanted if c not in cases]
    if unknown:
        print("unknown case %s; the cases: %s" % (", ".join(unknown), " ".join(cases)), file=sys.stderr)
        sys.exit(2)
    for name in wanted or list(cases):
        print("== %s" % name, flush=True)
        start = time.monotonic()
        try:
            cases[name]()
        except Exception:  # a broken case fails, the others still run
            check(False, "%s: the case ran to its end" % name, traceback.format_exc().splitlines())
        print("== %s: %.1f s" % (name, time.monotonic() - start), flush=True)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)
