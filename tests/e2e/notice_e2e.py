#!/usr/bin/python3
"""LEXIDRIL in a pseudo-terminal of 80x24, the size a terminal emulator opens with: the notice asking
for 80x25 says how to leave; keys other than Ctrl-C are refused with the bell; Ctrl-C leaves at once
with exit status 1, the terminal put back (its modes as before, the alternate screen left, the
cursor shown). Also in the middle of an exam, when the terminal is made smaller.
Usage: notice_e2e.py [--list] [--case NAME]... LEXIDRIL SAMPLE.VOC
"""
import fcntl
import os
import select
import struct
import subprocess
import tempfile
import termios
import time

import pyte

import e2e_common
from e2e_common import check, wait

BIN, VOC = (os.path.abspath(a) for a in e2e_common.args(2, "LEXIDRIL SAMPLE.VOC"))
NOTICE = "Please make the terminal at least 80x25 to continue."


class Run:
    """The program on the slave side of a pseudo-terminal of rows x 80, read through pyte."""

    def __init__(self, rows, work):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        self.modes = termios.tcgetattr(self.slave)  # the terminal's modes before the program
        self.screen = pyte.Screen(80, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("SDL_AUDIODRIVER", None)

        def controlling():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([BIN, VOC], cwd=work, env=env, stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, start_new_session=True, preexec_fn=controlling)

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            r, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not r:
                break
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            self.raw += data
            self.stream.feed(data)

    def until(self, pred, limit=10.0):
        def look():
            self.read(0.02)
            return pred()
        return pred() or bool(wait(look, limit, interval=0))

    def rows(self):
        return ["".join(self.screen.buffer[y][x].data for x in range(80)).rstrip() for y in range(self.screen.lines)]

    def resize(self, rows):
        self.screen.resize(rows, 80)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
        os.killpg(self.proc.pid, 28)  # SIGWINCH, as the terminal sends it

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)


def leave_by_ctrl_c(run, label):
    """Ctrl-C at the notice: the program ends at once with status 1 and the terminal as before."""
    mark = len(run.raw)
    t0 = time.monotonic()
    os.write(run.master, b"\x03")
    try:
        rc = run.proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        rc = "still running"
    took = time.monotonic() - t0
    run.read(0.05)  # the program has ended: what it wrote is all there
    tail = run.raw[mark:]
    check(rc == 1 and took < 1.0, "%s: Ctrl-C leaves at once with exit status 1 (%r in %.2f s)" % (label, rc, took))
    check(termios.tcgetattr(run.slave) == run.modes, "%s: the terminal's modes are put back" % label)
    check(b"\x1b[?1049l" in tail and run.raw.rfind(b"\x1b[?25l") < run.raw.rfind(b"\x1b[?25h"),
          "%s: the alternate screen is left and the cursor shown (%r)" % (label, tail[:200]))
    left = tail[tail.rfind(b"\x1b[?1049l"):]
    check(not any(text in left for text in (b"Vocabulon", b"Total words", b"Translate")),
          "%s: nothing of the program's screen is left on the terminal (%r)" % (label, left[:200]))


def started_in_80x24():
    with tempfile.TemporaryDirectory(prefix="lgnotice-") as work:
        run = Run(24, work)
        try:
            shown = run.until(lambda: NOTICE in run.rows()[0])
            check(shown and run.rows()[1] == "Ctrl-C leaves." and not any(run.rows()[2:]),
                  "80x24: the notice and how to leave it, nothing else", run.rows()[:4])
            bells = run.raw.count(b"\x07")
            for i, key in enumerate((b"q", b"\x1b", b"\t", b"\x04", b"\x1c", b"\x1a")):
                os.write(run.master, key)  # Esc's bell comes once it has waited a moment for the rest of a key
                run.until(lambda: run.raw.count(b"\x07") - bells > i, 3)
            check(run.proc.poll() is None and run.raw.count(b"\x07") - bells == 6,
                  "80x24: q, Esc, Tab, Ctrl-D, Ctrl-\\ and Ctrl-Z ring the bell and the program stays (%d bells)"
                  % (run.raw.count(b"\x07") - bells))
            leave_by_ctrl_c(run, "80x24")
        finally:
            run.close()


def made_smaller_during_an_exam():
    with tempfile.TemporaryDirectory(prefix="lgnotice-") as work:
        run = Run(25, work)
        try:
            asked = run.until(lambda: any("Translate:" in r for r in run.rows()))
            run.resize(24)
            noticed = run.until(lambda: NOTICE in run.rows()[0] and run.rows()[1] == "Ctrl-C leaves.")
            check(asked and noticed, "an exam in 80x25 made 80x24: the notice and how to leave it", run.rows()[:3])
            leave_by_ctrl_c(run, "during an exam")
        finally:
            run.close()


GROW = b"\x1b[8;25;80t"  # the xterm window-size request: 25 rows, 80 columns
SHRINK_BACK = b"\x1b[8;24;80t"


def asked_to_grow_and_refused():
    """80x24: the terminal is asked to become 80x25 before anything is shown; one that does not
    (as here) gets the notice, and is asked for nothing more."""
    with tempfile.TemporaryDirectory(prefix="lgnotice-") as work:
        run = Run(24, work)
        try:
            shown = run.until(lambda: NOTICE in run.rows()[0])
            at = run.raw.find(GROW)
            check(shown and 0 <= at < run.raw.find(b"Please make"),
                  "80x24: the resize request to 80x25, then the notice (%r)" % run.raw[:120])
            leave_by_ctrl_c(run, "refused to grow")
            check(SHRINK_BACK not in run.raw, "a terminal that did not grow is not asked to shrink")
        finally:
            run.close()


def asked_to_grow_and_grown():
    """80x24: a terminal that honours the request (the test resizes it as xterm would) shows the
    exam; at the end it is asked back to 80x24."""
    with tempfile.TemporaryDirectory(prefix="lgnotice-") as work:
        run = Run(24, work)
        try:
            asked = run.until(lambda: GROW in run.raw)
            run.resize(25)
            exam = run.until(lambda: any("Translate:" in r for r in run.rows()) and "Total words:" in run.rows()[21])
            check(asked and exam, "80x24 grown on request: the exam screen", run.rows())
            os.write(run.master, b"\x03")
            run.until(lambda: any("Finished" in r for r in run.rows()))
            mark = len(run.raw)
            os.write(run.master, b"\t")
            try:
                rc = run.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                rc = "still running"
            run.read(0.05)  # the program has ended: what it wrote is all there
            check(rc == 0 and SHRINK_BACK in run.raw[mark:],
                  "at the end: exit code 0 (%r), the terminal asked back to 80x24 (%r)" % (rc, run.raw[mark:][-120:]))
        finally:
            run.close()


CASES = {"started_in_80x24": started_in_80x24, "made_smaller_during_an_exam": made_smaller_during_an_exam,
         "asked_to_grow_and_refused": asked_to_grow_and_refused, "asked_to_grow_and_grown": asked_to_grow_and_grown}

if __name__ == "__main__":
    e2e_common.main(CASES)
