#!/usr/bin/python3
"""Both programs' line output before any screen of theirs is up: a bell rings in its place among
the text it belongs to, on the same stream (standard error for the console, standard output after
the program switched its output there); the exit status tells each kind of stop from a normal end.
One case a row of the table, and the write errors.
Usage: console_e2e.py [--list] [--case NAME]... LEXIDRIL GLYPHRON
"""
import os
import subprocess
import tempfile

import e2e_common
from e2e_common import check

LEXIDRIL, GLYPHRON = e2e_common.args(2, "LEXIDRIL GLYPHRON")


def run(binary, args, cwd, stdout=subprocess.PIPE):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": cwd}  # no display, no terminal
    p = subprocess.run([binary] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                       stderr=subprocess.PIPE, timeout=20, start_new_session=True)
    return p.returncode, p.stdout or b"", p.stderr


def folder(work):
    """The files the cases name."""
    with open(os.path.join(work, "empty.voc"), "w") as f:
        f.write("English\n")
    with open(os.path.join(work, "w.voc"), "w") as f:
        f.write("English\nFrench\ncat\nchat\n")
    os.mkdir(os.path.join(work, "sub.d"))


USAGE_END = "─ alphabetical sort\n".encode()
# name: (what, program, arguments, exit status, expected stdout check, expected stderr check)
TABLE = {
    "lexidril_help": (
        "LEXIDRIL ?: the help on standard output", LEXIDRIL, ["?"], 0,
        lambda out: out.startswith(b"\nVocabulon by ") and out.endswith(b"and so on"),
        lambda err: err == b""),
    "glyphron_help": (
        "GLYPHRON ?: the usage on standard output", GLYPHRON, ["?"], 0,
        lambda out: out.endswith(b"Have fun and learn.\n"), lambda err: err == b""),
    "lexidril_usage_bell": (
        "LEXIDRIL /x: the usage, then the bell", LEXIDRIL, ["/x"], 64,
        lambda out: out == b"",
        lambda err: err.startswith(b"\nInvalid parameter /x\n\n") and err.endswith(USAGE_END + b"\a")
        and err.count(b"\a") == 1),
    "lexidril_usage_quiet": (
        "LEXIDRIL /q /x: no bell", LEXIDRIL, ["/q", "/x"], 64,
        lambda out: out == b"", lambda err: err.endswith(USAGE_END) and b"\a" not in err),
    "glyphron_refused_switches": (
        "GLYPHRON /d /o: the refused combination", GLYPHRON, ["/d", "/o"], 64,
        lambda out: out == b"", lambda err: err == b"\aThe options /d and /o are incompatible\n"),
    "lexidril_empty_file": (
        "LEXIDRIL empty file: the message, then the bell", LEXIDRIL, ["empty"], 65,
        lambda out: out == b"", lambda err: err.endswith(b"empty.voc (nearly) empty\n\a")),
    "lexidril_missing_file": (
        "LEXIDRIL missing file: the message, then the bell", LEXIDRIL, ["nothere"], 66,
        lambda out: out == b"", lambda err: err.endswith(b"nothere.voc NOT FOUND\n\a")),
    "lexidril_directory": (
        "LEXIDRIL a directory", LEXIDRIL, ["sub.d", "/q"], 66,
        lambda out: out == b"", lambda err: err.endswith(b"sub.d IS A DIRECTORY\n")),
    "lexidril_device": (
        "LEXIDRIL a device", LEXIDRIL, ["/dev/null"], 66,
        lambda out: out == b"", lambda err: err == b"\n\nFILE NAME /dev/null NOT ACCEPTABLE\n\a"),
    "lexidril_no_terminal": (
        "LEXIDRIL without a terminal", LEXIDRIL, ["w"], 1,
        lambda out: out == b"", lambda err: err.endswith(b"LEXIDRIL needs a terminal for its exam screen.\n")),
    "glyphron_no_display_bell": (
        "GLYPHRON without a display: the bell on standard output after the e-mail line", GLYPHRON, [], 1,
        lambda out: b"\nEmail: " in out and out.count(b"\a") == 1
        and out.split(b"\a")[0].endswith(b"\n") and b"Email: " in out.split(b"\a")[0]
        and out.split(b"\a")[1].startswith(b"\nProgram aborted: The graphics adapter"),
        lambda err: err == b""),
    "glyphron_no_display_quiet": (
        "GLYPHRON /s without a display: no bell", GLYPHRON, ["/s"], 1,
        lambda out: b"Program aborted" in out and b"\a" not in out, lambda err: err == b""),
}


def case(name):
    def run_case():
        what, binary, args, status, out_ok, err_ok = TABLE[name]
        with tempfile.TemporaryDirectory(prefix="lgconsole-") as work:
            folder(work)
            code, out, err = run(binary, args, work)
        check(code == status and out_ok(out) and err_ok(err), "%s: exit %d (exit %d, stdout %r, stderr %r)"
              % (what, status, code, out[-80:], err[-80:]))
    return run_case


def write_errors():
    """A write error outweighs the stop it reports: the missing file's message cannot be shown."""
    with tempfile.TemporaryDirectory(prefix="lgconsole-") as work:
        with open("/dev/full", "w") as full:
            # No display either: with one, a program without a terminal shows its text in a window.
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
            p = subprocess.run([LEXIDRIL, "nothere"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=full, timeout=20, start_new_session=True)
        check(p.returncode == 74, "LEXIDRIL nothere 2>/dev/full: exit 74 (exit %d)" % p.returncode)
        with open("/dev/full", "w") as full:
            code, out, err = run(GLYPHRON, ["?"], work, stdout=full)
        check(code == 74 and b"write error on standard output" in err,
              "GLYPHRON ? >/dev/full: exit 74 (exit %d, stderr %r)" % (code, err[-80:]))


CASES = {name: case(name) for name in TABLE}
CASES["write_errors"] = write_errors

if __name__ == "__main__":
    e2e_common.main(CASES)
