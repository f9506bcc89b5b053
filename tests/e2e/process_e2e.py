#!/usr/bin/python3
"""LEXIDRIL and GLYPHRON as processes: what they leave outside the screen.

Write errors: the help and usage texts written into a full device end with a message on standard
error and exit status 74; a closed pipe ends them by SIGPIPE. Nothing on disk: an exam with wrong answers (which sound the loudspeaker
through the audio library) is run under strace in a pseudo-terminal, with a home folder, a
temporary folder and a runtime folder of its own; no file, folder or link may be created.
Usage: process_e2e.py [--list] [--case NAME]... LEXIDRIL GLYPHRON
"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import tempfile
import termios
import time

import e2e_common
from e2e_common import check

LEXIDRIL, GLYPHRON = e2e_common.args(2, "LEXIDRIL GLYPHRON")


def write_errors(prog):
    name = os.path.basename(prog)
    with open("/dev/full", "w") as full:
        r = subprocess.run([prog, "?"], stdout=full, stderr=subprocess.PIPE, timeout=30,
                           env=dict(os.environ, DISPLAY=""))
    err = r.stderr.decode(errors="replace")
    check(r.returncode == 74, "%s ? >/dev/full: exit status 74 (got %d)" % (name, r.returncode))
    check("%s: write error on standard output: No space left on device" % name in err,
          "%s ? >/dev/full: the failure named on standard error" % name, err.splitlines())
    r = subprocess.run([prog, "?"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                       env=dict(os.environ, DISPLAY=""))
    check(r.returncode == 0 and r.stdout and not r.stderr, "%s ? into a pipe: exit status 0" % name)
    # A reader that has gone (`prog ? | head -1` when head ends first) ends the program by
    # SIGPIPE, quietly, as it ends other commands.
    rd, wr = os.pipe()
    os.close(rd)
    r = subprocess.run([prog, "?"], stdout=wr, stderr=subprocess.PIPE, timeout=30,
                       env=dict(os.environ, DISPLAY=""))
    os.close(wr)
    check(r.returncode == -13 and not r.stderr,
          "%s ? into a closed pipe: ended by SIGPIPE without a message (got %d)" % (name, r.returncode),
          r.stderr.decode(errors="replace").splitlines())


# Calls that make a file system entry; a successful one is a fault (O_CREAT only where it made
# the file: opening an existing device such as /dev/tty with it is no creation).
CREATING = "mkdir,mkdirat,creat,open,openat,link,linkat,symlink,symlinkat,mknod,mknodat,rename,renameat,renameat2"


def exam_under_strace(work, extra_env, label):
    home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
    for d in (home, tmp):
        os.makedirs(d)
    with open(os.path.join(work, "w.voc"), "w") as f:
        f.write("English\nFrench\ncat\nchat\ndog\nchien\n")
    log = os.path.join(work, "trace")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        env = dict(PATH="/usr/bin:/bin", TERM="xterm", LANG="C.UTF-8", HOME=home, TMPDIR=tmp, **extra_env)
        os.execve(shutil.which("strace"), ["strace", "-f", "-qq", "-o", log, "-e", "trace=" + CREATING,
                                           LEXIDRIL, "w.voc"], env)

    def pump(quiet=1.0, until=None):
        """Reads until the program has been quiet for `quiet` seconds (and, given `until`, has
        written it: a slow start under strace must not take the keys meant for the exam)."""
        got = b""
        end = time.time() + (20 if until else 10)
        while time.time() < end:
            r, _, _ = select.select([fd], [], [], quiet)
            if not r:
                if until is None or until in got:
                    return
                continue
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            if not data:
                return
            got += data

    pump(until=b"Translate:")
    for keys in (b"x\r", b"y\r", b"chien\r", b"\t"):  # two wrong answers: two wrong-answer sounds
        os.write(fd, keys)
        pump()
    _, status = os.waitpid(pid, 0)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "%s: the exam ended normally" % label)
    trace = open(log).read().splitlines()
    check(any("libSDL2" in l and "= -1" not in l for l in trace),
          "%s: the wrong answers sounded through the audio library" % label)
    made = []
    for line in trace:
        m = re.search(r"(\w+)\((.*)\)\s+= (-?\d+)", line)
        if not m or int(m.group(3)) < 0:
            continue
        call, args = m.group(1), m.group(2)
        if call.startswith("open") or call == "creat":
            if call != "creat" and "O_CREAT" not in args:
                continue
            path = re.search(r'"([^"]*)"', args).group(1)
            if path.startswith("/dev/"):
                continue
        made.append(line)
    check(not made, "%s: no file, folder or link created" % label, made)
    left = [os.path.join(r, n) for d in (home, tmp) for r, ds, fs in os.walk(d) for n in ds + fs]
    check(not left, "%s: home and temporary folders still empty" % label, left)


def no_files(runtime):
    label = "an empty XDG_RUNTIME_DIR" if runtime else "no XDG_RUNTIME_DIR"
    if not shutil.which("strace"):
        check(False, "strace is installed")
        return
    work = tempfile.mkdtemp(prefix="lgproc-")
    try:
        env = {}
        if runtime:
            env["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
            os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        exam_under_strace(work, env, label)
        if runtime:
            left = os.listdir(env["XDG_RUNTIME_DIR"])
            check(not left, "%s: runtime folder still empty" % label, left)
    finally:
        shutil.rmtree(work, ignore_errors=True)


CASES = {
    "write_errors_lexidril": lambda: write_errors(LEXIDRIL),
    "write_errors_glyphron": lambda: write_errors(GLYPHRON),
    "no_files_without_runtime_dir": lambda: no_files(False),
    "no_files_with_empty_runtime_dir": lambda: no_files(True),
}

if __name__ == "__main__":
    e2e_common.main(CASES)
