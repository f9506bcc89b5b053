#!/usr/bin/python3
"""Both programs' line output before any screen of theirs is up: a bell rings in its place among
the text it belongs to, on the same stream (standard error for the console, standard output after
the program switched its output there); the exit status tells each kind of stop from a normal end.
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


def run(binary, args, cwd, stdout=subprocess.PIPE):
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": cwd}  # no display, no terminal
    p = subprocess.run([binary] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                       stderr=subprocess.PIPE, timeout=20, start_new_session=True)
    return p.returncode, p.stdout or b"", p.stderr


def main():
    with tempfile.TemporaryDirectory(prefix="lgconsole-") as work:
        usage_end = "─ alphabetical sort\n".encode()
        with open(os.path.join(work, "empty.voc"), "w") as f:
            f.write("English\n")
        with open(os.path.join(work, "w.voc"), "w") as f:
            f.write("English\nFrench\ncat\nchat\n")
        os.mkdir(os.path.join(work, "sub.d"))
        # (what, program, arguments, exit status, expected stdout check, expected stderr check)
        cases = (
            ("LEXIDRIL ?: the help on standard output", LEXIDRIL, ["?"], 0,
             lambda out: out.startswith(b"\nVocabulon by ") and out.endswith(b"and so on"),
             lambda err: err == b""),
            ("GLYPHRON ?: the usage on standard output", GLYPHRON, ["?"], 0,
             lambda out: out.endswith(b"Have fun and learn.\n"), lambda err: err == b""),
            ("LEXIDRIL /x: the usage, then the bell", LEXIDRIL, ["/x"], 64,
             lambda out: out == b"",
             lambda err: err.startswith(b"\nInvalid parameter /x\n\n") and err.endswith(usage_end + b"\a")
             and err.count(b"\a") == 1),
            ("LEXIDRIL /q /x: no bell", LEXIDRIL, ["/q", "/x"], 64,
             lambda out: out == b"", lambda err: err.endswith(usage_end) and b"\a" not in err),
            ("GLYPHRON /d /o: the refused combination", GLYPHRON, ["/d", "/o"], 64,
             lambda out: out == b"", lambda err: err == b"\aThe options /d and /o are incompatible\n"),
            ("LEXIDRIL empty file: the message, then the bell", LEXIDRIL, ["empty"], 65,
             lambda out: out == b"", lambda err: err.endswith(b"empty.voc (nearly) empty\n\a")),
            ("LEXIDRIL missing file: the message, then the bell", LEXIDRIL, ["nothere"], 66,
             lambda out: out == b"", lambda err: err.endswith(b"nothere.voc NOT FOUND\n\a")),
            ("LEXIDRIL a directory", LEXIDRIL, ["sub.d", "/q"], 66,
             lambda out: out == b"", lambda err: err.endswith(b"sub.d IS A DIRECTORY\n")),
            ("LEXIDRIL a device", LEXIDRIL, ["/dev/null"], 66,
             lambda out: out == b"", lambda err: err == b"\n\nFILE NAME /dev/null NOT ACCEPTABLE\n\a"),
            ("LEXIDRIL without a terminal", LEXIDRIL, ["w"], 1,
             lambda out: out == b"", lambda err: err.endswith(b"LEXIDRIL needs a terminal for its exam screen.\n")),
            ("GLYPHRON without a display: the bell on standard output after the e-mail line", GLYPHRON, [], 1,
             lambda out: b"\nEmail: " in out and out.count(b"\a") == 1
             and out.split(b"\a")[0].endswith(b"\n") and b"Email: " in out.split(b"\a")[0]
             and out.split(b"\a")[1].startswith(b"\nProgram aborted: The graphics adapter"),
             lambda err: err == b""),
            ("GLYPHRON /s without a display: no bell", GLYPHRON, ["/s"], 1,
             lambda out: b"Program aborted" in out and b"\a" not in out, lambda err: err == b""),
        )
        for what, binary, args, status, out_ok, err_ok in cases:
            code, out, err = run(binary, args, work)
            check(code == status and out_ok(out) and err_ok(err), "%s: exit %d (exit %d, stdout %r, stderr %r)"
                  % (what, status, code, out[-80:], err[-80:]))
        # A write error outweighs the stop it reports: the missing file's message cannot be shown.
        with open("/dev/full", "w") as full:
            p = subprocess.run([LEXIDRIL, "nothere"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=full, timeout=20, start_new_session=True)
        check(p.returncode == 74, "LEXIDRIL nothere 2>/dev/full: exit 74 (exit %d)" % p.returncode)
        with open("/dev/full", "w") as full:
            code, out, err = run(GLYPHRON, ["?"], work, stdout=full)
        check(code == 74 and b"write error on standard output" in err,
              "GLYPHRON ? >/dev/full: exit 74 (exit %d, stderr %r)" % (code, err[-80:]))
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
