#!/usr/bin/python3
"""LEXIDRIL in other code pages, in a real pseudo-terminal (UTF-8 locale) read back by pyte.

A Russian vocabulary (code page 866) and a Polish one (852), written in UTF-8: the exam screen
shows their words and titles in their own letters, and answers typed in those letters (as a
UTF-8 keyboard sends them, in capitals too) are right; the program ends with exit code 0.
Usage: terminal_pages_e2e.py [--list] [--case NAME]... LEXIDRIL
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import tempfile
import termios
import time

import pyte

import e2e_common
from e2e_common import check

BIN = e2e_common.args(1, "LEXIDRIL")


class Pty:
    def __init__(self, args, cwd):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            env.pop("SDL_AUDIODRIVER", None)
            os.execve(BIN, [BIN] + args, env)
        self.status = None

    def pump(self, quiet=0.8, limit=10.0):
        end = time.time() + limit
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                break
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            self.stream.feed(data)

    def send(self, data):
        os.write(self.fd, data)
        self.pump()

    def row(self, y):
        return "".join(self.screen.buffer[y][x].data for x in range(self.screen.columns))

    def rows(self):
        return [self.row(y) for y in range(self.screen.lines)]

    def wait_exit(self, limit):
        end = time.time() + limit
        while self.status is None and time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            self.pump(quiet=0.05, limit=0.1)
        return self.status

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        try:
            os.close(self.fd)
        except OSError:
            pass


def exam(work, name, lines, shown_title, answers):
    """Runs the exam on lines (the foreign language first) with the languages exchanged, so the
    English words are asked and the foreign ones typed. answers: (typed, stored) in order."""
    with open(os.path.join(work, name + ".voc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    t = Pty([name, "/s"], work)
    try:
        t.pump(quiet=1.0)
        check(t.row(3).startswith("║" + "English".ljust(38) + "║" + shown_title.ljust(38) + "║"),
              "%s: the titles in their letters" % name, t.rows())
        for i, (typed, stored) in enumerate(answers):
            t.send(typed.encode() + b"\r")
            check(t.row(5 + i)[40:40 + len(stored)] == stored, "%s: %r shown beside its word" % (name, stored),
                  t.rows())
            check("Translate: " + typed in t.row(21 + i), "%s: %r typed as sent" % (name, typed), t.rows())
        check("Right:    100.0 %" in t.row(22), "%s: every typed answer right" % name, t.rows())
        t.send(b"\t")
        check(t.wait_exit(10) == 0, "%s: exit code 0" % name)
    finally:
        t.kill()


def in_work_dir(run):
    work = tempfile.mkdtemp(prefix="lg-pages-e2e-")
    try:
        run(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


CASES = {
    "russian": lambda: in_work_dir(lambda work: exam(
        work, "russian", ["Русский", "English", "вода", "water", "ёж", "hedgehog"], "Русский",
        [("ВОДА", "вода"), ("ёж", "ёж")])),
    "polish": lambda: in_work_dir(lambda work: exam(
        work, "polish", ["Polski", "English", "łódź", "boat", "żaba", "frog"], "Polski",
        [("Łódź", "łódź"), ("ŻABA", "żaba")])),
}

if __name__ == "__main__":
    e2e_common.main(CASES)
