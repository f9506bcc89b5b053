#!/usr/bin/python3
"""LEXIDRIL in a real pseudo-terminal, end to end.

Part 1 reads the screen back through the pyte terminal emulator: the exam screen cell for cell
with its colours, a short exam typed through the terminal (an accented answer typed as UTF-8),
Ctrl-C, Tab and the exit code, and the bytes written per typed character.
Part 2 runs the program in tmux: the terminal's screen and modes after a normal end, a resize
below 80x25 and back, and SIGTERM in the middle of an exam.
Usage: terminal_e2e.py LEXIDRIL SAMPLE.VOC
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

BIN, VOC = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []
passes = []


def check(cond, what, context=None):
    print(("ok   " if cond else "FAIL ") + what)
    if cond:
        passes.append(what)
    if not cond and context:
        print("\n".join("     | " + line for line in context))
    if not cond:
        failures.append(what)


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
        self.total = 0

    def pump(self, quiet=0.8, limit=10.0):
        """Reads until the program has been quiet for `quiet` seconds; returns the bytes read."""
        got = b""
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
            got += data
        self.stream.feed(got)
        self.total += len(got)
        return got

    def send(self, data):
        os.write(self.fd, data)
        return self.pump()

    def row(self, y):
        return "".join(self.screen.buffer[y][x].data for x in range(80))

    def rows(self):
        return [self.row(y) for y in range(25)]

    def find(self, text):
        return next((y for y in range(25) if text in self.row(y)), -1)

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def expected_rows(first_word, total):
    rows = ["╔" + "═" * 38 + "╦" + "═" * 38 + "╗",
            "║" + "English".ljust(38) + "║" + "French".ljust(38) + "║",
            "╠" + "═" * 38 + "╬" + "═" * 38 + "╣",
            "║" + first_word.ljust(38) + "║" + " " * 38 + "║"]
    rows += ["║" + " " * 38 + "║" + " " * 38 + "║"] * 14
    rows += ["╠" + "═" * 38 + "╩" + "═" * 19 + "╦" + "═" * 18 + "╣",
             "║" + "Translate:".ljust(58) + "║" + ("Total words:%5d " % total) + "║",
             "║" + " " * 58 + "║" + " " * 18 + "║",
             "║" + " " * 58 + "║" + " " * 18 + "║",
             "╚" + "═" * 58 + "╩" + "═" * 18 + "╝"]
    return [r + " " for r in rows]


def part1(work):
    t = Pty([os.path.basename(VOC)], work)
    first = t.pump(quiet=1.0)
    print("first screen: %d bytes" % len(first))
    rows = [t.row(y) for y in range(2, 25)]
    want = expected_rows("school", 41)
    for i, (got, exp) in enumerate(zip(rows, want)):
        check(got == exp, "exam screen row %d: %r" % (i + 3, got))
    # Bright colours read back as their base colour in bold. (Blanks are cleared by the
    # terminal in the current background, which pyte does not model.)
    cells = [t.screen.buffer[y][x] for y in range(2, 25) for x in range(79)]
    cells = [c for c in cells if c.data != " "]
    check(all(c.bg == "blue" for c in cells), "frames and text of the layout on blue")
    check(all(c.fg == "brown" and c.bold for c in cells), "frames and text of the layout in yellow")
    check((t.screen.cursor.y, t.screen.cursor.x) == (21, 12), "cursor after 'Translate: '")

    before = t.total
    t.send(b"a")
    one_char = t.total - before
    before = t.total
    t.send(b"\x7f")
    backspace = t.total - before
    print("bytes per typed character: %d, per Backspace: %d" % (one_char, backspace))
    check(one_char <= 8 and backspace <= 12, "lean output while typing")

    t.send("école\r".encode())
    check("école, collège" in t.row(5), "the translation beside its word")
    check("Right:      2.4 %" in t.row(22), "right percentage: %r" % t.row(22))
    t.send(b"wrong\r")
    y = t.find("Wrong, try once more")
    check(y >= 0, "second try offered", t.rows())
    x = t.row(y).index("Wrong")
    check(t.screen.buffer[y][x].fg == "red", "the message in red")
    t.send(b"again\r")
    check("* professeur; enseignant" in t.row(6), "wrong twice: translation with *")
    x = t.row(6).index("*")
    check(t.screen.buffer[6][x].fg == "white" and t.screen.buffer[6][x].bold, "the translation in white")
    check("Wrong:      2.4 %" in t.row(23), "wrong percentage")
    t.send(b"\x03")
    check(t.find("Finished, Press TAB to exit the program") >= 0, "finishing prompt after Ctrl-C", t.rows())
    t.send(b"\r")
    t.send(b"\t")
    check(t.wait() == 0, "exit code 0")


def tmux(*args):
    return subprocess.run(["tmux", "-L", "lgtest"] + list(args), capture_output=True, text=True).stdout


def capture():
    return tmux("capture-pane", "-p", "-t", "e2e").rstrip("\n").split("\n")


def wait_for(pred, limit=10.0):
    end = time.time() + limit
    while time.time() < end:
        lines = capture()
        if pred(lines):
            return lines
        time.sleep(0.1)
    return capture()


def part2(work):
    tmux("kill-server")
    env = "env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME=%s PS1='$ ' " % work
    tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", "-c", work, env + "bash --norc --noprofile")
    tmux("set-option", "-g", "window-size", "manual")
    time.sleep(0.3)
    tmux("send-keys", "-t", "e2e", "clear; echo BEFORE-THE-EXAM", "Enter")
    wait_for(lambda l: any(x == "BEFORE-THE-EXAM" for x in l))
    tmux("send-keys", "-t", "e2e", "%s %s; echo rc=$?" % (BIN, os.path.basename(VOC)), "Enter")
    lines = wait_for(lambda l: any("Translate:" in x for x in l))
    check(any("Translate:" in x for x in lines), "exam screen up in tmux")

    tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
    lines = wait_for(lambda l: any("at least 80x25" in x for x in l))
    check(any("at least 80x25" in x for x in lines), "notice in a small terminal")
    tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
    lines = wait_for(lambda l: len(l) >= 24 and l[2].startswith("╔") and "Total words:" in l[21])
    check(len(lines) >= 24 and lines[2].startswith("╔") and "Total words:   41" in lines[21],
          "redrawn after growing back", lines)

    tmux("send-keys", "-t", "e2e", "-l", "école")
    tmux("send-keys", "-t", "e2e", "Enter")
    wait_for(lambda l: any("Right:" in x for x in l))
    tmux("send-keys", "-t", "e2e", "C-c")
    wait_for(lambda l: any("Finished" in x for x in l))
    tmux("send-keys", "-t", "e2e", "Tab")
    lines = wait_for(lambda l: any("rc=0" in x for x in l))
    check(lines[:2] == ["BEFORE-THE-EXAM", "$ %s %s; echo rc=$?" % (BIN, os.path.basename(VOC))],
          "the terminal shows what it showed before", lines)
    check(lines[2:3] == ["rc=0"], "no stray line from the run, exit code 0")
    tmux("send-keys", "-t", "e2e", "stty -a | tr ' ' '\\n' | grep -x -E -- '-?(icanon|echo|isig)'", "Enter")
    lines = wait_for(lambda l: any(x in ("isig", "-isig") for x in l))
    check({"icanon", "echo", "isig"} <= set(lines), "terminal modes sane after exit", lines)

    # Signals at the prompt and during the wrong-answer sound leave the terminal usable.
    cases = (("SIGTERM at Translate", signal.SIGTERM, "", "Translate:", None),
             ("SIGHUP at Translate", signal.SIGHUP, "", "Translate:", None),
             ("SIGINT at Translate", signal.SIGINT, "", "Translate:", None),
             ("SIGTERM during a tone", signal.SIGTERM, "", "Translate:", ["wrong", "Enter"]),
             ("SIGHUP at the listing's pause", signal.SIGHUP, " /d", "To continue", None),
             ("SIGTERM at the finishing prompt", signal.SIGTERM, "", "Translate:", ["C-c"]))
    for what, sig, switches, prompt, keys in cases:
        tmux("send-keys", "-t", "e2e", "clear; %s %s%s" % (BIN, os.path.basename(VOC), switches), "Enter")
        wait_for(lambda l: any(prompt in x for x in l))
        pid = subprocess.run(["pgrep", "-n", "-f", "^" + BIN], capture_output=True, text=True).stdout.split()
        if keys:
            tmux("send-keys", "-t", "e2e", *keys)
            time.sleep(0.15)
        if pid:
            os.kill(int(pid[0]), sig)
        wait_for(lambda l: l[-1].startswith("$"))
        tmux("send-keys", "-t", "e2e", "stty -a | tr ' ' '\\n' | grep -x -E -- '-?(icanon|echo)'", "Enter")
        lines = wait_for(lambda l: any(x in ("echo", "-echo") for x in l))
        check(prompt not in " ".join(lines), "%s: the alternate screen was left" % what, lines)
        check({"icanon", "echo"} <= set(lines), "%s: terminal modes restored" % what, lines)
    tmux("kill-server")


def main():
    work = tempfile.mkdtemp(prefix="lgterm-")
    shutil.copy(VOC, work)
    try:
        part1(work)
        if shutil.which("tmux"):
            part2(work)
        else:
            check(False, "tmux is installed")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (len(passes), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
