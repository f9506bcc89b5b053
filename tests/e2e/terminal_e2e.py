#!/usr/bin/python3
"""LEXIDRIL in a real pseudo-terminal, end to end.

The first cases read the screen back through the pyte terminal emulator: the exam screen cell for cell
with its colours, a short exam typed through the terminal (an accented answer typed as UTF-8),
Ctrl-C, Tab and the exit code, and the bytes written per typed character.
The second group runs the program in tmux: the terminal's screen, cursor and modes after a normal end, a
resize below 80x25 and back, and signals in the middle of an exam.
The third, again through pyte: keys a PC keyboard would not send (bytes that are not UTF-8, Alt with
a letter, characters outside code page 437), the cursor's shape, keys typed while the terminal is
too small, an ISO-8859-1 locale, terminals the exam cannot use or without an alternate screen, a
hang-up while SIGHUP is ignored or blocked, and signals while the terminal reads nothing.
The fourth: a Russian vocabulary (code page 866) and a Polish one (852), written in UTF-8: the exam
screen shows their words and titles in their own letters, and answers typed in those letters (as a
UTF-8 keyboard sends them, in capitals too) are right; the program ends with exit code 0.
The fifth: --learn twice with a fresh HOME: the second run finds the first one's progress.
The sixth: what a run loads. On a vocabulary file, none of the libraries of the readers and the
store (as the process's maps show at the exam screen); with a card package, the readers' shared
object and its libraries; with --learn, the store's and SQLite alone. A LEXIDRIL installed
without those objects still drills vocabulary files, and stops with a message naming the missing
one and exit code 70 on a card package or with --learn.
Each is a case of its own, run in a folder of its own with a copy of the vocabulary.
Usage: terminal_e2e.py [--list] [--case NAME]... LEXIDRIL SAMPLE.VOC
"""
import datetime
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

import pyte

import e2e_common
from e2e_common import check, wait

BIN, VOC = e2e_common.args(2, "LEXIDRIL SAMPLE.VOC")


class Pty:
    """The program in a pseudo-terminal read by pyte. env: variables to set (None: remove);
    latin1: the terminal's character set is ISO-8859-1; child_setup runs in the child before exec;
    binary: the program to run (LEXIDRIL as built, without it)."""

    def __init__(self, args, cwd, env=None, latin1=False, child_setup=None, binary=None):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.stream.use_utf8 = not latin1
        self.raw = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            full = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            full.pop("SDL_AUDIODRIVER", None)
            for k, v in (env or {}).items():
                if v is None:
                    full.pop(k, None)
                else:
                    full[k] = v
            if child_setup:
                child_setup()
            os.execve(binary or BIN, [binary or BIN] + args, full)
        self.total = 0
        self.status = None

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
        self.raw += got
        return got

    def send(self, data, quiet=0.8):
        os.write(self.fd, data)
        return self.pump(quiet)

    def until(self, pred, limit=10.0):
        """Reads until pred() holds (True) or `limit` seconds have passed (False)."""
        def look():
            if pred():
                return True
            self.pump(quiet=0.02, limit=0.2)
            return pred()
        return bool(wait(look, limit, interval=0))

    def send_until(self, data, pred, limit=10.0):
        """Sends data, then reads until pred(bytes read since) holds; returns whether it did."""
        mark = len(self.raw)
        os.write(self.fd, data)
        return self.until(lambda: pred(self.raw[mark:]), limit)

    def resize(self, rows, cols):
        self.screen.resize(rows, cols)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def row(self, y):
        return "".join(self.screen.buffer[y][x].data for x in range(self.screen.columns))

    def rows(self):
        return [self.row(y) for y in range(self.screen.lines)]

    def find(self, text):
        return next((y for y in range(self.screen.lines) if text in self.row(y)), -1)

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)

    def wait_exit(self, limit, read=True):
        """The exit status once the program has ended within `limit` seconds (reading what it
        writes when `read`), else None."""
        def ended():
            if self.status is None:
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid:
                    self.status = os.waitstatus_to_exitcode(status)
                    if read:
                        self.pump(quiet=0.1, limit=1.0)  # what it wrote last: the terminal is closed then
                elif read:
                    self.pump(quiet=0.02, limit=0.1)
            return self.status is not None

        wait(ended, limit, interval=0 if read else 0.02)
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


def exam_screen(work):
    t = Pty([os.path.basename(VOC)], work)
    want = expected_rows("school", 41)
    t.until(lambda: [t.row(y) for y in range(2, 25)] == want and (t.screen.cursor.y, t.screen.cursor.x) == (21, 12))
    print("first screen: %d bytes" % t.total)
    rows = [t.row(y) for y in range(2, 25)]
    for i, (got, exp) in enumerate(zip(rows, want)):
        check(got == exp, "exam screen row %d: %r" % (i + 3, got))
    # Bright colours read back as their base colour in bold. (Blanks are cleared by the
    # terminal in the current background, which pyte does not model.)
    cells = [t.screen.buffer[y][x] for y in range(2, 25) for x in range(79)]
    cells = [c for c in cells if c.data != " "]
    check(all(c.bg == "blue" for c in cells), "frames and text of the layout on blue")
    check(all(c.fg == "brown" and c.bold for c in cells), "frames and text of the layout in yellow")
    check((t.screen.cursor.y, t.screen.cursor.x) == (21, 12), "cursor after 'Translate: '")

    # Each key's bytes: read until the key shows and then until the program has written nothing
    # more for a moment (that quiet is what tells its output is whole).
    before = t.total
    t.send_until(b"a", lambda new: answer_line(t) == "Translate: a" and t.screen.cursor.x == 13)
    t.pump(quiet=0.3)
    one_char = t.total - before
    before = t.total
    t.send_until(b"\x7f", lambda new: answer_line(t) == "Translate:" and t.screen.cursor.x == 12)
    t.pump(quiet=0.3)
    backspace = t.total - before
    print("bytes per typed character: %d, per Backspace: %d" % (one_char, backspace))
    check(one_char <= 8 and backspace <= 12, "lean output while typing")

    t.send_until("école\r".encode(), lambda new: "école, collège" in t.row(5) and "Right:" in t.row(22))
    check("école, collège" in t.row(5), "the translation beside its word")
    check("Right:      2.4 %" in t.row(22), "right percentage: %r" % t.row(22))
    t.send_until(b"wrong\r", lambda new: t.find("Wrong, try once more") >= 0)
    y = t.find("Wrong, try once more")
    check(y >= 0, "second try offered", t.rows())
    x = t.row(y).index("Wrong")
    check(t.screen.buffer[y][x].fg == "red", "the message in red")
    t.send_until(b"again\r", lambda new: "* professeur; enseignant" in t.row(6) and "Wrong:      2.4 %" in t.row(23))
    check("* professeur; enseignant" in t.row(6), "wrong twice: translation with *")
    x = t.row(6).index("*")
    check(t.screen.buffer[6][x].fg == "white" and t.screen.buffer[6][x].bold, "the translation in white")
    check("Wrong:      2.4 %" in t.row(23), "wrong percentage")
    t.send_until(b"\x03", lambda new: t.find("Finished, Press TAB to exit the program") >= 0)
    check(t.find("Finished, Press TAB to exit the program") >= 0, "finishing prompt after Ctrl-C", t.rows())
    os.write(t.fd, b"\r\t")
    check(t.wait_exit(10) == 0, "exit code 0")
    t.kill()


def answer_line(t):
    """The line the line editor is on."""
    return t.row(t.screen.cursor.y)[1:58].rstrip()


def cursor_shapes(raw):
    return re.findall(rb"\x1b\[(\d) q", raw)


def keys(work):
    """Keys a PC keyboard would not send: bytes that are not UTF-8, Alt with a letter, characters
    outside code page 437; and the cursor's shape for insert and overwrite."""
    voc = os.path.basename(VOC)
    t = Pty([voc], work)
    t.until(lambda: t.find("Translate:") >= 0, 5)
    check(t.until(lambda: b"\x1b[2 q" in t.raw), "insert mode: a block cursor (Ss 2)")
    for what, data in (("Latin-1 e acute", b"\xe9"), ("lone lead byte", b"\xc3"), ("FF", b"\xff"),
                       ("cut emoji", b"\xf0\x9f")):
        check(t.send_until(data, lambda new: b"\x07" in new), "%s: a bell at once" % what)
    t.send_until("école\r".encode(), lambda new: "Right:      2.4 %" in t.row(22))
    check("Right:      2.4 %" in t.row(22), "the keys after broken bytes work", t.rows())
    t.send_until(b"abc", lambda new: answer_line(t) == "Translate: abc")
    t.send_until(b"\x1bx", lambda new: b"\x07" in new)
    t.pump(quiet=0.2)
    check(b"\x07" in t.raw[-200:] and answer_line(t) == "Translate: abc",
          "Alt+x beeps and changes nothing: %r" % answer_line(t))
    t.send_until(b"\x1b", lambda new: answer_line(t) == "Translate:")
    check(answer_line(t) == "Translate:", "Esc alone clears the line: %r" % answer_line(t))
    t.send_until(b"\x1b[2~", lambda new: cursor_shapes(new))
    check(cursor_shapes(t.raw)[-1:] == [b"0"], "overwrite mode: the terminal's default cursor (Ss 0)")
    t.send_until(b"\x1b[2~", lambda new: cursor_shapes(new))
    check(cursor_shapes(t.raw)[-1:] == [b"2"], "insert mode again: the block")
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0 and cursor_shapes(t.raw)[-1:] == [b"0"], "at the end: the terminal's default cursor")
    check(t.raw.endswith(b"\x1b8"), "at the end: the cursor put back where it was: %r" % t.raw[-30:])
    t.kill()


def quiet_keys(work):
    """With /q the finishing prompt is quiet; the line editor's own bell is not."""
    t = Pty([os.path.basename(VOC), "/q"], work)
    t.until(lambda: t.find("Translate:") >= 0, 5)
    check(t.send_until("€".encode(), lambda new: b"\x07" in new) and answer_line(t) == "Translate:",
          "/q: the editor beeps at a key outside CP437")
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    got = t.send("€".encode() + b"\x1bx", quiet=0.5)  # no bell for half a second: the quiet is the check
    check(t.find("Finished") >= 0 and b"\x07" not in got,
          "/q: keys outside CP437 and Alt+x are quiet at the finishing prompt")
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0, "/q: Tab ends")
    t.kill()


def switches(pid):
    """Context switches of all the process's threads so far, and how many threads it has."""
    total, threads = 0, 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
            threads += 1
        except OSError:
            pass  # a thread that ended meanwhile
    return total, threads


def quiet_after_sound(work):
    """After the wrong-answer sound, the program waits at the next prompt without waking: the
    sound's threads are gone and no thread of the process runs while nobody types."""
    t = Pty([os.path.basename(VOC)], work)
    t.until(lambda: t.find("Translate:") >= 0, 5)
    check(t.send_until(b"qqq\r", lambda new: t.find("Wrong, try once more") >= 0), "a wrong answer", t.rows())
    check(wait(lambda: switches(t.pid)[1] == 1, 5), "after the sound: one thread left (%d)" % switches(t.pid)[1])
    before = switches(t.pid)[0]
    time.sleep(2)  # the duration is what is measured
    after = switches(t.pid)[0]
    check(after - before == 0, "waiting at the prompt: no wake-up in 2 s (%d)" % (after - before))
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0, "Tab ends the program")
    t.kill()


def small_terminal(work):
    """Keys typed while the terminal is too small are refused with the bell, never kept."""
    t = Pty([os.path.basename(VOC)], work)
    t.until(lambda: t.find("Translate:") >= 0, 5)
    t.resize(20, 60)
    check(t.until(lambda: t.find("at least 80x25") >= 0), "small: the notice", t.rows())
    check(t.send_until(b"xyz", lambda new: b"\x07" in new), "small: typed keys are refused with the bell")
    t.resize(25, 80)
    t.until(lambda: t.find("Total words:") >= 0)
    t.pump(quiet=0.2)
    check(answer_line(t) == "Translate:", "grown back: nothing typed meanwhile: %r" % answer_line(t))
    t.send_until(b"a", lambda new: answer_line(t) != "Translate:")
    check(answer_line(t) == "Translate: a", "grown back: the next key acts at once: %r" % answer_line(t))
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    t.resize(20, 60)
    t.until(lambda: t.find("at least 80x25") >= 0)
    check(t.send_until(b"\t", lambda new: b"\x07" in new) and t.wait_exit(0.3) is None,
          "small: Tab at the finishing prompt is refused too")
    t.resize(25, 80)
    t.until(lambda: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0, "grown back: Tab ends the program")
    t.kill()


def latin1_locale(work):
    """An ISO-8859-1 locale: frames in the terminal's line drawing, letters and keys in Latin-1."""
    locdir = os.path.join(work, "locale")
    os.mkdir(locdir)
    made = subprocess.run(["localedef", "-i", "de_DE", "-f", "ISO-8859-1", os.path.join(locdir, "de_DE.ISO-8859-1")],
                          capture_output=True).returncode
    check(os.path.isdir(os.path.join(locdir, "de_DE.ISO-8859-1")), "locale de_DE.ISO-8859-1 made (rc %d)" % made)
    env = {"LOCPATH": locdir, "LANG": "de_DE.ISO-8859-1", "LC_ALL": "de_DE.ISO-8859-1", "TERM": "screen-256color"}
    t = Pty([os.path.basename(VOC)], work, env=env, latin1=True)
    t.until(lambda: "Total words:" in t.row(21), 5)
    check(t.row(2) == "┌" + "─" * 38 + "┬" + "─" * 38 + "┐ " and t.row(24).startswith("└" + "─" * 58 + "┴"),
          "Latin-1: frames in the terminal's line drawing", t.rows())
    check(b"\xe2" not in t.raw and b"\xc3" not in t.raw, "Latin-1: no UTF-8 written")
    t.send_until(b"\xe9cole\r", lambda new: "Right:" in t.row(22))
    check("école, collège" in t.row(5) and "Right:      2.4 %" in t.row(22), "Latin-1: é typed and shown", t.rows())
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0, "Latin-1: exit code 0")
    t.kill()
    # A name in the locale's characters: é is one byte here, and the message shows it as é.
    t = Pty([os.fsdecode(b"caf\xe9")], work, env=env, latin1=True)
    check(t.wait_exit(5) == 66 and t.find("FILE %s/caf\u00e9.voc NOT FOUND" % work) >= 0,
          "Latin-1: a name's letters read in the locale", t.rows())
    t.kill()


def terminals(work):
    """Terminals the exam cannot use, and one without an alternate screen."""
    voc = os.path.basename(VOC)
    for term in ("dumb", "no-such-terminal"):
        t = Pty([voc], work, env={"TERM": term})
        code = t.wait_exit(3)
        check(code == 1 and b"cannot use this terminal" in t.raw, "TERM=%s refused, exit code 1: %r, %r"
              % (term, code, t.raw[-120:]))
        t.kill()
    t = Pty([voc], work, env={"TERM": "linux"})
    t.until(lambda: t.find("Translate:") >= 0, 5)
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(3) == 0, "TERM=linux: exit code 0")
    t.kill()
    y = t.screen.cursor.y
    check(y > 0 and t.row(y).strip() == "" and t.row(y - 1).startswith("╚") and t.screen.cursor.x == 0,
          "TERM=linux: the exam screen stays, the cursor on the line below it", t.rows())
    # Control characters in a message (a name with ESC of a colour sequence, and code 1) show as
    # the PC shows them; the terminal never acts on them. Bell and line ends stay what they are.
    t = Pty(["a\x1b[31mb\x01"], work)
    code = t.wait_exit(3)
    check(code == 66 and t.find("FILE %s/a\u2190[31mb\u263a.voc NOT FOUND" % work) >= 0
          and b"\x1b[31mb" not in t.raw and t.raw.endswith(b"NOT FOUND\r\n\x07"),
          "a name's control characters shown, not acted on", t.rows())
    t.kill()


def hangup(work):
    """The terminal hangs up while SIGHUP is ignored or blocked: the program ends at once; an
    ignored SIGHUP stays ignored."""
    def ignore():
        signal.signal(signal.SIGHUP, signal.SIG_IGN)

    def block():
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP])

    for what, setup in (("ignored", ignore), ("blocked", block)):
        t = Pty([os.path.basename(VOC)], work, child_setup=setup)
        t.until(lambda: t.find("Translate:") >= 0, 5)
        os.kill(t.pid, signal.SIGHUP)
        check(t.wait_exit(0.3) is None, "SIGHUP %s: a SIGHUP does not end the program" % what)
        os.close(t.fd)
        start = time.time()
        code = t.wait_exit(3, read=False)
        check(code == 1, "SIGHUP %s: the hang-up ends the program, exit code 1 (%r after %.1f s)"
              % (what, code, time.time() - start))
        t.kill()


def in_write(pid):
    """Whether the process's main thread waits in write or writev (x86-64's numbers)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[0] in ("1", "20")
    except (OSError, IndexError):
        return False


def stalled(work):
    """A signal while the terminal reads nothing: the program still ends within a second."""
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        t = Pty([os.path.basename(VOC)], work)
        t.until(lambda: t.find("Translate:") >= 0, 5)
        # Redraws that nobody reads fill the terminal's buffer until the program's writes block.
        for i in range(120):
            fcntl.ioctl(t.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80 + i % 2, 0, 0))
            time.sleep(0.004)  # a resize every 4 ms, as a window being dragged sends them
        # The program blocks in a write to the full terminal: the signal must come then.
        check(wait(lambda: in_write(t.pid), 5), "%s: the program blocked in a write to the terminal"
              % signal.Signals(sig).name)
        os.kill(t.pid, sig)
        code = t.wait_exit(1.5, read=False)
        check(code == -sig, "%s on a stalled terminal ends the program (%r)" % (signal.Signals(sig).name, code))
        t.kill()


def tmux(*args):
    """tmux on a server of this process's own."""
    return subprocess.run(["tmux", "-L", "lgtest-%d" % os.getpid()] + list(args), capture_output=True,
                          text=True).stdout


def capture():
    return tmux("capture-pane", "-p", "-t", "e2e").rstrip("\n").split("\n")


def wait_for(pred, limit=10.0):
    """The tmux pane's lines once pred(lines) holds, or the last ones after `limit` seconds."""
    lines = []

    def look():
        lines[:] = capture()
        return pred(lines)

    wait(look, limit, interval=0.05)
    return lines


def tmux_session(work):
    """A shell at 80x25 in tmux; False when tmux is missing."""
    if not check(shutil.which("tmux"), "tmux is installed"):
        return False
    tmux("kill-server")
    env = "env -i PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 HOME=%s PS1='$ ' " % work
    tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", "-c", work, env + "bash --norc --noprofile")
    tmux("set-option", "-g", "window-size", "manual")
    wait_for(lambda l: any(x.startswith("$") for x in l))
    return True


def tmux_restore(work):
    """After a normal end the terminal shows what it showed before, with its modes and cursor; a
    resize below 80x25 and back."""
    if not tmux_session(work):
        return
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
    # stty prints isig before icanon and echo: wait for all three, set or not.
    lines = wait_for(lambda l: all(any(x in (m, "-" + m) for x in l) for m in ("icanon", "echo", "isig")))
    check({"icanon", "echo", "isig"} <= set(lines), "terminal modes sane after exit", lines)

    # The cursor comes back to its row and column.
    tmux("send-keys", "-t", "e2e", "clear; printf 'AAA\\nBBB'; %s %s; sleep 2" % (BIN, os.path.basename(VOC)), "Enter")
    wait_for(lambda l: any("Translate:" in x for x in l))
    tmux("send-keys", "-t", "e2e", "C-c")
    wait_for(lambda l: any("Finished" in x for x in l))
    tmux("send-keys", "-t", "e2e", "Tab")
    lines = wait_for(lambda l: l[:2] == ["AAA", "BBB"])
    pos = tmux("display-message", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}").split()
    check(lines[:2] == ["AAA", "BBB"] and pos == ["3", "1"], "the cursor back after BBB: %r" % pos, lines)
    wait_for(lambda l: l[1].endswith("$"))
    tmux("kill-server")


def tmux_signals(work):
    """Signals at the prompt and during the wrong-answer sound leave the terminal usable."""
    if not tmux_session(work):
        return
    shell = tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip()
    cases = (("SIGTERM at Translate", signal.SIGTERM, "", "Translate:", None),
             ("SIGHUP at Translate", signal.SIGHUP, "", "Translate:", None),
             ("SIGINT at Translate", signal.SIGINT, "", "Translate:", None),
             ("SIGTERM during a tone", signal.SIGTERM, "", "Translate:", ["wrong", "Enter"]),
             ("SIGHUP at the listing's pause", signal.SIGHUP, " /d", "To continue", None),
             ("SIGTERM at the finishing prompt", signal.SIGTERM, "", "Translate:", ["C-c"]))
    for what, sig, switches, prompt, keys in cases:
        tmux("send-keys", "-t", "e2e", "clear; %s %s%s" % (BIN, os.path.basename(VOC), switches), "Enter")
        wait_for(lambda l: any(prompt in x for x in l))
        pid = subprocess.run(["pgrep", "-n", "-P", shell, "-f", "^" + BIN], capture_output=True,
                             text=True).stdout.split()
        if keys:
            tmux("send-keys", "-t", "e2e", *keys)
            time.sleep(0.15)  # the signal a chosen moment into what the keys began (the sound): on purpose
        if pid:
            os.kill(int(pid[0]), sig)
        wait_for(lambda l: l[-1].startswith("$"))
        tmux("send-keys", "-t", "e2e", "stty -a | tr ' ' '\\n' | grep -x -E -- '-?(icanon|echo)'", "Enter")
        lines = wait_for(lambda l: any(x in ("echo", "-echo") for x in l))
        check(prompt not in " ".join(lines), "%s: the alternate screen was left" % what, lines)
        check({"icanon", "echo"} <= set(lines), "%s: terminal modes restored" % what, lines)
    tmux("kill-server")


def tmux_suspend(work):
    """Ctrl-Z suspends the exam as a shell's job: the terminal given back with its modes, the job
    stopped; fg takes it up again with the exam screen redrawn, and what is typed then is the
    answer, whole."""
    if not tmux_session(work):
        return
    tmux("send-keys", "-t", "e2e", "clear; %s %s" % (BIN, os.path.basename(VOC)), "Enter")
    lines = wait_for(lambda l: any("Translate:" in x for x in l))
    check(any("Translate:" in x for x in lines), "exam screen up in tmux", lines)
    tmux("send-keys", "-t", "e2e", "C-z")
    lines = wait_for(lambda l: any("Stopped" in x for x in l) and l[-1].startswith("$"))
    check(any("Stopped" in x for x in lines) and lines[-1].startswith("$"),
          "Ctrl-Z stops the job and the shell takes the terminal", lines)
    check(not any("Translate:" in x for x in lines), "the alternate screen was left", lines)
    tmux("send-keys", "-t", "e2e", "stty -a | tr ' ' '\\n' | grep -x -E -- '-?(icanon|echo)'", "Enter")
    lines = wait_for(lambda l: any(x in ("echo", "-echo") for x in l))
    check({"icanon", "echo"} <= set(lines), "the terminal's modes given back while stopped", lines)
    tmux("send-keys", "-t", "e2e", "fg", "Enter")
    lines = wait_for(lambda l: len(l) >= 24 and l[2].startswith("╔") and "Total words:" in l[21]
                     and any("Translate:" in x for x in l))
    check(len(lines) >= 24 and lines[2].startswith("╔") and "Total words:   41" in lines[21],
          "fg: the exam screen drawn again", lines)
    tmux("send-keys", "-t", "e2e", "-l", "école")
    tmux("send-keys", "-t", "e2e", "Enter")
    lines = wait_for(lambda l: any("Right:      2.4 %" in x for x in l))
    check(any("Right:      2.4 %" in x for x in lines) and any("║Translate: école " in x for x in lines),
          "the answer typed after fg is taken as typed", lines)
    tmux("send-keys", "-t", "e2e", "C-c")
    wait_for(lambda l: any("Finished" in x for x in l))
    tmux("send-keys", "-t", "e2e", "Tab")
    wait_for(lambda l: l[-1].startswith("$") and not any("Translate:" in x for x in l))
    tmux("send-keys", "-t", "e2e", "echo rc=$?", "Enter")
    lines = wait_for(lambda l: any(x == "rc=0" for x in l))
    check(any(x == "rc=0" for x in lines), "exit code 0 after the suspension", lines)
    tmux("kill-server")


def exam_in_its_page(work, name, lines, shown_title, answers):
    """Runs the exam on lines (the foreign language first, written in UTF-8) with the languages exchanged, so the
    English words are asked and the foreign ones typed. answers: (typed, stored) in order."""
    with open(os.path.join(work, name + ".voc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    t = Pty([name, "/s"], work)
    try:
        t.until(lambda: t.row(3).startswith("║" + "English".ljust(38) + "║" + shown_title.ljust(38) + "║")
                and t.find("Translate:") >= 0)
        check(t.row(3).startswith("║" + "English".ljust(38) + "║" + shown_title.ljust(38) + "║"),
              "%s: the titles in their letters" % name, t.rows())
        for i, (typed, stored) in enumerate(answers):
            t.send_until(typed.encode() + b"\r", lambda new: t.row(5 + i)[40:40 + len(stored)] == stored
                         and "Translate: " + typed in t.row(21 + i))
            check(t.row(5 + i)[40:40 + len(stored)] == stored, "%s: %r shown beside its word" % (name, stored),
                  t.rows())
            check("Translate: " + typed in t.row(21 + i), "%s: %r typed as sent" % (name, typed), t.rows())
        t.until(lambda: "Right:    100.0 %" in t.row(22))
        check("Right:    100.0 %" in t.row(22), "%s: every typed answer right" % name, t.rows())
        os.write(t.fd, b"\t")
        check(t.wait_exit(10) == 0, "%s: exit code 0" % name)
    finally:
        t.kill()


def russian(work):
    """Code page 866: the words and titles in their letters, answers typed in them (capitals too)."""
    exam_in_its_page(work, "russian", ["Русский", "English", "вода", "water", "ёж", "hedgehog"], "Русский",
                     [("ВОДА", "вода"), ("ёж", "ёж")])


def polish(work):
    """Code page 852, likewise."""
    exam_in_its_page(work, "polish", ["Polski", "English", "łódź", "boat", "żaba", "frog"], "Polski",
                     [("Łódź", "łódź"), ("ŻABA", "żaba")])


def learn_fresh_home(work):
    """--learn with a fresh HOME: the first run makes the store and keeps the answers, the missed
    pair is asked again; the second run the same day finds the progress and has nothing due."""
    with open(os.path.join(work, "learn.voc"), "w", encoding="utf-8") as f:
        f.write("English\nFrench\ndog\nchien\ncat\nchat\n")
    home = os.path.join(work, "home")
    os.mkdir(home)
    env = {"HOME": home, "XDG_DATA_HOME": None}
    store = os.path.join(home, ".local", "share", "lexidril", "progress.db")
    t = Pty(["learn", "--learn", "/q"], work, env=env)
    try:
        check(t.until(lambda: "Total words:    2" in t.row(21) and t.screen.cursor.x == 12),
              "first run: both pairs asked", t.rows())
        t.send_until(b"chien\r", lambda new: "Right:     50.0 %" in t.row(22))
        t.send_until(b"x\r", lambda new: t.find("Wrong, try once more") >= 0)
        check(t.send_until(b"y\r", lambda new: t.find("Missed words again: 1") >= 0),
              "first run: the missed pair asked again", t.rows())
        check(os.path.exists(store), "the store made on first use under ~/.local/share/lexidril")
        check(t.send_until(b"chat\r", lambda new: t.find("Words in each box") >= 0
                           and t.find("Finished, Press TAB to exit the program") >= 0),
              "first run: the picture of the progress, then the finishing prompt", t.rows())
        os.write(t.fd, b"\t")
        check(t.wait_exit(10) == 0, "first run: exit code 0")
    finally:
        t.kill()
    tomorrow = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
    t = Pty(["learn", "--learn"], work, env=env)
    try:
        due = "Nothing due; the next word is due on "
        check(t.until(lambda: t.find(due) >= 0 and t.find("Finished, Press TAB") >= 0),
              "second run: nothing due", t.rows())
        check(due + tomorrow in t.row(t.find(due)), "second run: the next pair is due tomorrow", t.rows())
        check("Total words:    0" in t.row(21), "second run: nothing asked", t.rows())
        os.write(t.fd, b"\t")
        check(t.wait_exit(10) == 0, "second run: exit code 0")
    finally:
        t.kill()


def card_package(work):
    """A flash card package made by a package writer (tests/fixtures/npm-deck.apkg), drilled as a
    vocabulary: the note type's fields as titles, the first word answered right, Ctrl-C, Tab."""
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "npm-deck.apkg")
    shutil.copy(fixture, work)
    t = Pty(["npm-deck.apkg"], work)
    try:
        titles = "║" + "Front".ljust(38) + "║" + "Back".ljust(38) + "║"
        t.until(lambda: t.row(3).startswith(titles) and t.find("Translate:") >= 0)
        check(t.row(3).startswith(titles), "package: its fields' names as titles", t.rows())
        check(t.row(5)[1:4] == "dog", "package: its first note asked first", t.rows())
        t.send_until(b"chien\r", lambda new: t.row(5)[40:45] == "chien" and "25.0 %" in t.row(22))
        check(t.row(5)[40:45] == "chien" and "25.0 %" in t.row(22), "package: the first word answered right",
              t.rows())
        t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
        os.write(t.fd, b"\t")
        check(t.wait_exit(10) == 0, "package: exit code 0")
    finally:
        t.kill()


# The libraries only the readers of other programs' files and the progress store need.
READER_LIBRARIES = ("lexidril-readers.so", "lexidril-store.so", "libsqlite3", "libzip", "libzstd", "libexpat",
                    "libcrypto", "libbz2", "libz.so")


def loaded(pid):
    """Which of READER_LIBRARIES the process has mapped."""
    with open("/proc/%d/maps" % pid) as f:
        maps = f.read()
    return sorted({lib for lib in READER_LIBRARIES if re.search(r"/%s[^/]*$" % re.escape(lib), maps, re.M)})


def at_exam(t):
    return t.until(lambda: t.find("Translate:") >= 0 and "Total words:" in t.row(21))


def leave(t, what):
    t.send_until(b"\x03", lambda new: t.find("Finished") >= 0)
    os.write(t.fd, b"\t")
    check(t.wait_exit(10) == 0, "%s: exit code 0" % what)


def lean_start(work):
    """A run on a vocabulary file loads none of the readers' and the store's libraries; a card
    package loads the readers' shared object, --learn the store's and SQLite only."""
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "npm-deck.apkg")
    shutil.copy(fixture, work)
    home = os.path.join(work, "home")
    os.mkdir(home)
    for args, want, what in (([os.path.basename(VOC)], [], "a vocabulary file"),
                             (["npm-deck.apkg"], ["lexidril-readers.so", "libcrypto", "libexpat", "libsqlite3",
                                                  "libzip", "libzstd"], "a card package"),
                             ([os.path.basename(VOC), "--learn"], ["lexidril-store.so", "libsqlite3"], "--learn")):
        t = Pty(args, work, env={"HOME": home, "XDG_DATA_HOME": None})
        try:
            check(at_exam(t), "%s: the exam screen" % what, t.rows())
            libs = loaded(t.pid)
            check(set(want) <= set(libs) and not {"lexidril-store.so", "libzip", "libcrypto"} & set(libs) - set(want)
                  and (want or not libs),
                  "%s: loads %s (loaded: %s)" % (what, ", ".join(want) or "none of the readers' libraries",
                                                 ", ".join(libs) or "none"))
            leave(t, what)
        finally:
            t.kill()


def readers_not_installed(work):
    """LEXIDRIL installed without its readers' shared object: a vocabulary file is drilled as ever;
    a card package and --learn each stop with a message naming the missing file, exit code 70."""
    fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "npm-deck.apkg")
    shutil.copy(fixture, work)
    bindir = os.path.join(work, "bin")
    os.mkdir(bindir)
    alone = os.path.join(bindir, "lexidril")
    shutil.copy(BIN, alone)
    home = os.path.join(work, "home")
    os.mkdir(home)
    t = Pty([os.path.basename(VOC)], work, binary=alone)
    try:
        check(at_exam(t), "without the readers: a vocabulary file's exam", t.rows())
        leave(t, "without the readers, a vocabulary file")
    finally:
        t.kill()
    for args, what, part in ((["npm-deck.apkg"], "a card package", "lexidril-readers.so"),
                             ([os.path.basename(VOC), "--learn"], "--learn", "lexidril-store.so")):
        t = Pty(args, work, env={"HOME": home, "XDG_DATA_HOME": None}, binary=alone)
        try:
            rc = t.wait_exit(10)
            text = " ".join(t.rows())
            check(rc == 70 and part + " is not installed" in text,
                  "without the readers, %s: exit code 70 (%r) and the message naming the missing file" % (what, rc),
                  t.rows())
            check(not os.path.exists(os.path.join(home, ".local")), "without the readers, %s: nothing written" % what)
        finally:
            t.kill()


def in_folder(part):
    """The part run in a fresh folder holding a copy of the vocabulary."""
    def run():
        work = tempfile.mkdtemp(prefix="lgterm-")
        try:
            shutil.copy(VOC, work)
            part(work)
        finally:
            if shutil.which("tmux"):
                tmux("kill-server")
            shutil.rmtree(work, ignore_errors=True)
    return run


CASES = {part.__name__: in_folder(part) for part in (
    exam_screen, keys, quiet_keys, quiet_after_sound, small_terminal, latin1_locale, terminals, hangup, stalled,
    tmux_restore, tmux_signals, tmux_suspend, russian, polish, card_package, learn_fresh_home, lean_start,
    readers_not_installed)}

if __name__ == "__main__":
    e2e_common.main(CASES)
