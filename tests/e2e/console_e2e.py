#!/usr/bin/python3
"""Both programs' line output before any screen of theirs is up: a bell rings in its place among
the text it belongs to, on the same stream (standard error for the console, standard output after
the program switched its output there). One case a row of the table.
Usage: console_e2e.py [--list] [--case NAME]... LEXIDRIL GLYPHRON
"""
import subprocess
import tempfile

import e2e_common
from e2e_common import check

LEXIDRIL, GLYPHRON = e2e_common.args(2, "LEXIDRIL GLYPHRON")


def run(binary, args, cwd):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": cwd}  # no display, no terminal
    p = subprocess.run([binary] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=20)
    return p.returncode, p.stdout, p.stderr


USAGE_END = "─ alphabetical sort\n".encode()
# name: (what, program, arguments, expected stdout check, expected stderr check)
TABLE = {
    "lexidril_usage_bell": (
        "LEXIDRIL /x: the usage, then the bell", LEXIDRIL, ["/x"],
        lambda out: out == b"",
        lambda err: err.startswith(b"\nInvalid parameter /x\n\n") and err.endswith(USAGE_END + b"\a")
        and err.count(b"\a") == 1),
    "lexidril_usage_quiet": (
        "LEXIDRIL /q /x: no bell", LEXIDRIL, ["/q", "/x"],
        lambda out: out == b"", lambda err: err.endswith(USAGE_END) and b"\a" not in err),
    "lexidril_missing_file": (
        "LEXIDRIL missing file: the message, then the bell", LEXIDRIL, ["nothere"],
        lambda out: out == b"", lambda err: err.endswith(b"nothere.voc NOT FOUND\n\a")),
    "glyphron_no_display_bell": (
        "GLYPHRON without a display: the bell on standard output after the e-mail line", GLYPHRON, [],
        lambda out: b"\nEmail: " in out and out.count(b"\a") == 1
        and out.split(b"\a")[0].endswith(b"\n") and b"Email: " in out.split(b"\a")[0]
        and out.split(b"\a")[1].startswith(b"\nProgram aborted: The graphics adapter"),
        lambda err: err == b""),
    "glyphron_no_display_quiet": (
        "GLYPHRON /s without a display: no bell", GLYPHRON, ["/s"],
        lambda out: b"Program aborted" in out and b"\a" not in out, lambda err: err == b""),
}


def case(name):
    def run_case():
        what, binary, args, out_ok, err_ok = TABLE[name]
        with tempfile.TemporaryDirectory(prefix="lgconsole-") as work:
            code, out, err = run(binary, args, work)
        check(code == 0 and out_ok(out) and err_ok(err), "%s (exit %d, stdout %r, stderr %r)"
              % (what, code, out[-80:], err[-80:]))
    return run_case


if __name__ == "__main__":
    e2e_common.main({name: case(name) for name in TABLE})
