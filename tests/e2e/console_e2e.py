#!/usr/bin/python3
"""Both programs' line output before any screen of theirs is up: a bell rings in its place among
the text it belongs to, on the same stream (standard error for the console, standard output after
the program switched its output there).
Usage: console_e2e.py LEXIDRIL GLYPHRON
"""
import os
import subprocess
import sys
import tempfile

LEXIDRIL, GLYPHRON = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run(binary, args, cwd):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": cwd}  # no display, no terminal
    p = subprocess.run([binary] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=20)
    return p.returncode, p.stdout, p.stderr


def main():
    with tempfile.TemporaryDirectory(prefix="lgconsole-") as work:
        usage_end = "─ alphabetical sort\n".encode()
        # (what, program, arguments, expected stdout check, expected stderr check)
        cases = (
            ("LEXIDRIL /x: the usage, then the bell", LEXIDRIL, ["/x"],
             lambda out: out == b"",
             lambda err: err.startswith(b"\nInvalid parameter /x\n\n") and err.endswith(usage_end + b"\a")
             and err.count(b"\a") == 1),
            ("LEXIDRIL /q /x: no bell", LEXIDRIL, ["/q", "/x"],
             lambda out: out == b"", lambda err: err.endswith(usage_end) and b"\a" not in err),
            ("LEXIDRIL missing file: the message, then the bell", LEXIDRIL, ["nothere"],
             lambda out: out == b"", lambda err: err.endswith(b"nothere.voc NOT FOUND\n\a")),
            ("GLYPHRON without a display: the bell on standard output after the e-mail line", GLYPHRON, [],
             lambda out: b"\nEmail: " in out and out.count(b"\a") == 1
             and out.split(b"\a")[0].endswith(b"\n") and b"Email: " in out.split(b"\a")[0]
             and out.split(b"\a")[1].startswith(b"\nProgram aborted: The graphics adapter"),
             lambda err: err == b""),
            ("GLYPHRON /s without a display: no bell", GLYPHRON, ["/s"],
             lambda out: b"Program aborted" in out and b"\a" not in out, lambda err: err == b""),
        )
        for what, binary, args, out_ok, err_ok in cases:
            code, out, err = run(binary, args, work)
            check(code == 0 and out_ok(out) and err_ok(err), "%s (exit %d, stdout %r, stderr %r)"
                  % (what, code, out[-80:], err[-80:]))
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
