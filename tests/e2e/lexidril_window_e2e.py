#!/usr/bin/python3
"""LEXIDRIL without a terminal, as a desktop menu or a file manager starts it, under Xvfb, end to end.

Run in a session of its own with its standard input from /dev/null (no terminal on it, none to
open), LEXIDRIL opens a window titled LEXIDRIL of class org.lexiglyph.lexidril. Given a vocabulary (as a
desktop entry's %f gives it: a whole path), the window shows the exam screen exactly as the
emulated screen draws it, every pixel of the 640x400 text screen; an answer typed into it is
taken, a wrong one gives the red message and the wrong-answer sound; Ctrl-C ends the exam early
and Tab leaves with exit code 0. Closing the window during the exam ends the program at once with
exit code 0. Without a file, the help shows in the window (as the emulated console leaves it)
until a key; so does the message of a missing file, whose exit code stays 66. A file dropped on
that window as a file manager drops it (the X drag-and-drop protocol, xdnd.py) runs the program
again on it, with the same switches: the exam of a vocabulary, or the message about a folder or a
missing file; a file dropped during the exam is ignored.
Each case starts an Xvfb of its own.
Usage: lexidril_window_e2e.py [--list] [--case NAME]... LEXIDRIL LG_PICTURE SAMPLE_VOC
"""
import os
import shutil
import subprocess
import time

import e2e_common
import xwin
from e2e_common import check, wait
from xwin import PictureLog, close_window, letterbox, read_ppm, screenshot


LEXIDRIL, PICTURE, SAMPLE = e2e_common.args(3, "LEXIDRIL LG_PICTURE SAMPLE_VOC")
RED = (0xAA, 0x00, 0x00)


def same_pixels(shot, pic):
    """The screen's pixels that differ from the picture, sampled at the centre of each picture
    pixel in the letterboxed window: [(x, y, seen, wanted)]."""
    sw, sh, rows = shot
    pw, ph, pix = pic
    x0, y0, w, h = letterbox(sw, sh)
    wrong = []
    for y in range(ph):
        sy = y0 + int((y + 0.5) * h / ph)
        for x in range(pw):
            sx = x0 + int((x + 0.5) * w / pw)
            if rows[sy][sx] != pix[y * pw + x]:
                wrong.append((x, y, rows[sy][sx], pix[y * pw + x]))
    return wrong


def cell_box_has(shot, cols, rows_, colour):
    """Whether the window shows colour in a box of text cells (1-based, inclusive)."""
    sw, sh, rows = shot
    x0, y0, w, h = letterbox(sw, sh)
    (c1, c2), (r1, r2) = cols, rows_
    for y in range(y0 + (r1 - 1) * 16 * h // 400, y0 + r2 * 16 * h // 400):
        for x in range(x0 + (c1 - 1) * 8 * w // 640, x0 + c2 * 8 * w // 640):
            if rows[y][x] == colour:
                return True
    return False


def on_display(part):
    """The part run with an Xvfb of its own and a folder holding sample.voc; the program's tones and
    pictures logged there (see xwin.PictureLog)."""
    def prepare(work, env):
        shutil.copy(SAMPLE, os.path.join(work, "sample.voc"))
        env["LG_TONE_LOG"] = os.path.join(work, "tones.log")
        env["LG_PICTURE_LOG"] = os.path.join(work, "pictures.log")
    return xwin.on_display(part, prepare)


def screen_text(picture):
    """The 25 rows of a text screen in the picture log, as text (codes 32..126 as they are, others
    as '.')."""
    data = bytes.fromhex(picture[2])
    chars = "".join(chr(c) if 32 <= c < 127 else "." for c in data[0::2])
    return [chars[80 * r: 80 * r + 80] for r in range(25)]


def drawn(env, seen, what, start=0, limit=30):
    """Waits until the program has drawn a text screen, from picture `start` on, for which
    seen(rows of text) holds; returns the picture log and that picture's index."""
    log = PictureLog(env["LG_PICTURE_LOG"])
    return log, log.wait_for(lambda p: p[1] == "T" and seen(screen_text(p)), limit, what, start)


def waits_for_tab(env, start=0):
    """Waits until the program has asked for Tab at its end (its keyboard emptied by then)."""
    drawn(env, lambda rows: any("Press TAB" in r for r in rows), "the closing prompt for Tab", start)


def pictures_so_far(env):
    return len(PictureLog(env["LG_PICTURE_LOG"]).read())


def start(env, work, args):
    """LEXIDRIL as a menu starts it: no terminal, in a session of its own; returns once it has
    drawn its first screen in the window and waits. (process, window)"""
    p = subprocess.Popen([LEXIDRIL] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    found = subprocess.run(["xdotool", "search", "--sync", "--name", "^LEXIDRIL$"], env=env,
                           capture_output=True, text=True, timeout=20).stdout.split()
    win = found[0] if found else ""
    check(bool(win), "a window titled LEXIDRIL")
    if win:
        cls = subprocess.run(["xprop", "-id", win, "WM_CLASS"], env=env, capture_output=True, text=True).stdout
        check('"org.lexiglyph.lexidril", "org.lexiglyph.lexidril"' in cls,
              "its window class is its desktop entry's org.lexiglyph.lexidril (%s)" % cls.strip())
        drawn(env, lambda rows: True, "the first screen drawn")
    return p, win


def ended(p, timeout=5):
    try:
        return p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return None


def picture(work, *args):
    out = os.path.join(work, "want.ppm")
    subprocess.run([PICTURE, args[0], out] + list(args[1:]), cwd=work, check=True, stdout=subprocess.DEVNULL)
    return read_ppm(out)


def exam(env, work):
    """The exam from a file given as a whole path: the picture, a wrong answer, Ctrl-C, Tab."""
    p, win = start(env, work, [os.path.join(work, "sample.voc")])
    try:
        wrong = shows(env, win, picture(work, "exam-first", "sample.voc"))
        check(not wrong, "the window shows the emulated exam screen, every one of its 640x400 pixels "
                         "(%d differ, first %r)" % (len(wrong), wrong[:3]))

        def keys(*k):
            subprocess.run(["xdotool", "key", "--window", win, "--delay", "40"] + list(k), env=env)

        subprocess.run(["xdotool", "type", "--window", win, "--delay", "40", "lycee"], env=env)
        check(box_shows(env, win, (14, 20), (22, 22), (0xFF, 0xFF, 0x55)),
              "the typed answer shows on the Translate line")
        keys("Return")
        check(box_shows(env, win, (2, 30), (23, 23), RED), "a wrong answer: the red message")

        def tone_lines():
            return open(env["LG_TONE_LOG"]).read().split("\n") if os.path.exists(env["LG_TONE_LOG"]) else []

        tones = wait(lambda: [t for t in tone_lines() if t.split()[1:] not in ([], ["0"])] and tone_lines(), 5) \
            or tone_lines()
        check(any(line.split()[1:] not in ([], ["0"]) for line in tones),
              "the wrong-answer sound on the loudspeaker (%d tone changes)" % len([t for t in tones if t]))
        before = pictures_so_far(env)
        keys("ctrl+c")
        waits_for_tab(env, before)
        subprocess.run(["xdotool", "key", "--window", win, "Tab"], env=env, stderr=subprocess.DEVNULL)  # see text_left
        rc = ended(p)
        err = p.stderr.read()
        check(rc == 0 and err == b"", "Ctrl-C, then Tab: exit code 0, nothing on standard error (%r, %r)" % (rc, err[-120:]))
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def greek_exam(env, work):
    """A Greek vocabulary: the window draws its exam in code page 737's glyphs, pixel for pixel as
    the emulated screen, and not as the same codes would look in code page 437's glyphs."""
    greek = os.path.join(os.path.dirname(SAMPLE), "tests", "fixtures", "greek.voc")
    shutil.copy(greek, os.path.join(work, "greek.voc"))
    p, win = start(env, work, [os.path.join(work, "greek.voc")])
    try:
        want = picture(work, "exam-first", "greek.voc")
        wrong = shows(env, win, want)
        shot = screenshot(env, win)
        check(not wrong, "the window shows the Greek exam screen, every one of its 640x400 pixels "
                         "(%d differ, first %r)" % (len(wrong), wrong[:3]))
        check(same_pixels(shot, picture(work, "exam-first-437", "greek.voc")),
              "and not the same codes in code page 437's glyphs")
        before = pictures_so_far(env)
        subprocess.run(["xdotool", "key", "--window", win, "--delay", "40", "ctrl+c"], env=env)
        waits_for_tab(env, before)
        subprocess.run(["xdotool", "key", "--window", win, "Tab"], env=env, stderr=subprocess.DEVNULL)
        check(ended(p) == 0, "Ctrl-C, then Tab: exit code 0")
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def close_during_exam(env, work):
    """The close button during the exam ends the program at once, exit code 0."""
    p, win = start(env, work, ["sample.voc"])
    t0 = time.monotonic()
    refused = close_window(env["DISPLAY"], win)
    rc = ended(p, timeout=2)
    check(rc == 0 and not refused, "closing the window during the exam: exit code 0 at once, no window "
                                   "left with its text (%r in %.2f s %s)" % (rc, time.monotonic() - t0, refused))
    err = p.stderr.read() if rc is not None else b""
    check(err == b"", "closing the window during the exam: nothing of its screen on standard error (%r)" % err[:200])


def destroyed_during_exam(env, work):
    """Another program destroys the window (xdotool windowclose) during the exam: a close, exit
    code 0 and nothing on standard error."""
    p, win = start(env, work, ["sample.voc"])
    subprocess.run(["xdotool", "windowclose", win], env=env, capture_output=True, timeout=20)
    rc = ended(p, timeout=10)
    err = p.stderr.read().decode(errors="replace") if rc is not None else ""
    check(rc == 0 and err == "", "a window destroyed by another program during the exam: exit code 0 "
                                 "(%r), nothing on standard error (%r)" % (rc, err.strip()[-300:]))


def text_left(args, status, what):
    """The program ends without its exam screen: its text in the window until a key, then the
    exit code."""
    def part(env, work):
        p, win = start(env, work, args)
        try:
            wrong = shows(env, win, picture(work, "exam-text", *args))
            check(not wrong, "%s: the window shows the text as the emulated console leaves it "
                             "(%d of 640x400 pixels differ, first %r)" % (what, len(wrong), wrong[:3]))
            check(p.poll() is None, "%s: the window stays until a key" % what)
            # The key's release finds the window gone: xdotool's complaint is no concern here.
            subprocess.run(["xdotool", "key", "--window", win, "space"], env=env, stderr=subprocess.DEVNULL)
            rc = ended(p)
            check(rc == status, "%s: a key ends it, exit code %d (%r)" % (what, status, rc))
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
    return part


def help_closed(env, work):
    """The help's window closed with the close button: exit code 0."""
    p, win = start(env, work, [])
    refused = close_window(env["DISPLAY"], win)
    rc = ended(p)
    check(rc == 0 and not refused, "the help's window closed: exit code 0 (%r %s)" % (rc, refused))


def drop(env, win, *paths):
    """Drops the files on the window as a file manager does (the XDND protocol); whether the
    window took them, was handed their names and said it was done."""
    import xdnd  # python3-xlib: only the drop cases need it
    r = xdnd.drop_files(env["DISPLAY"], win, *paths)
    return check(r.accepted and r.delivered and r.finished,
                 "%s dropped on the window: accepted, the URIs handed over, finished (%r)"
                 % (" and ".join(os.path.basename(p) for p in paths), r))


def shows(env, win, want, timeout=30):
    """Waits for the window to show the picture: the pixels that still differ at the end (empty
    when it came). (A screenshot taken and compared can take seconds on a busy machine.)"""
    wrong = []

    def look():
        wrong[:] = same_pixels(screenshot(env, win), want)
        return not wrong

    wait(look, timeout, interval=0.05)
    return wrong


def box_shows(env, win, cols, rows_, colour, timeout=30):
    """Waits for the window to show the colour in a box of text cells."""
    return wait(lambda: cell_box_has(screenshot(env, win), cols, rows_, colour), timeout, interval=0.05)


def answer_and_leave(env, win, p, start=0):
    """An answer typed into the exam is taken (it shows, then a wrong one gives the red message);
    Ctrl-C and Tab end the program with exit code 0. The exam is the one drawn from picture
    `start` of the log on."""
    # The prompt drawn: the keys typed ahead of it have been thrown away by then.
    drawn(env, lambda rows: any("Translate: " in r for r in rows), "the Translate prompt", start)
    subprocess.run(["xdotool", "type", "--window", win, "--delay", "40", "lycee"], env=env)
    check(box_shows(env, win, (14, 20), (22, 22), (0xFF, 0xFF, 0x55)), "the typed answer shows on the Translate line")
    subprocess.run(["xdotool", "key", "--window", win, "Return"], env=env)
    check(box_shows(env, win, (2, 30), (23, 23), RED), "it is taken: a wrong answer, the red message")
    before = pictures_so_far(env)
    subprocess.run(["xdotool", "key", "--window", win, "--delay", "40", "ctrl+c"], env=env)
    waits_for_tab(env, before)
    subprocess.run(["xdotool", "key", "--window", win, "Tab"], env=env, stderr=subprocess.DEVNULL)
    rc = ended(p)
    check(rc == 0, "Ctrl-C, then Tab: exit code 0 (%r)" % rc)


def drop_on_help(env, work):
    """Started without a file, the help in the window; a vocabulary dropped on it (its name with a
    blank and a non-ASCII letter, percent-encoded in the URI) starts the exam on it."""
    voc = os.path.join(work, "mes mots é.voc")
    shutil.copy(SAMPLE, voc)
    p, win = start(env, work, [])
    try:
        wrong = shows(env, win, picture(work, "exam-text"))
        check(not wrong, "the help shows in the window (%d pixels differ)" % len(wrong))
        dropped = pictures_so_far(env)
        drop(env, win, voc)
        wrong = shows(env, win, picture(work, "exam-first", "sample.voc"))
        if not check(not wrong, "the dropped file's exam screen, every one of its 640x400 pixels "
                                "(%d differ, first %r)" % (len(wrong), wrong[:3])):
            return
        answer_and_leave(env, win, p, dropped)
        err = p.stderr.read()
        check(err == b"", "nothing on standard error (%r)" % err[-120:])
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def drop_not_a_file(env, work):
    """After a file message, a dropped folder and a dropped name of no file each give the
    program's own message in the window, as on the command line, and it stays there; of a missing
    file and a vocabulary dropped together, the first is taken. A key leaves, exit code 66."""
    folder = os.path.join(work, "a folder é.voc")
    os.mkdir(folder)
    gone, gone_too = os.path.join(work, "gone é.voc"), os.path.join(work, "gone too.voc")
    p, win = start(env, work, ["nothere"])
    try:
        wrong = shows(env, win, picture(work, "exam-text", "nothere"))
        check(not wrong, "the message about the missing file shows (%d pixels differ)" % len(wrong))
        for paths, what in (((folder,), "a folder"), ((gone,), "a file that is not there"),
                            ((gone_too, os.path.join(work, "sample.voc")), "a missing file and sample.voc together")):
            drop(env, win, *paths)
            want = picture(work, "exam-text", paths[0])
            wrong = shows(env, win, want)
            if not wrong:
                time.sleep(1.0)
                wrong = same_pixels(screenshot(env, win), want)
            check(not wrong, "%s dropped: the message about %s as the command line gives it, alone in the "
                             "window, and it stays (%d of 640x400 pixels differ, first %r)"
                             % (what, os.path.basename(paths[0]), len(wrong), wrong[:3]))
            check(p.poll() is None, "%s dropped: the window stays" % what)
        subprocess.run(["xdotool", "key", "--window", win, "space"], env=env, stderr=subprocess.DEVNULL)
        rc = ended(p)
        check(rc == 66, "a key leaves, exit code 66: the file cannot be opened (%r)" % rc)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def drop_during_exam(env, work):
    """A vocabulary dropped during the exam is ignored: the exam goes on, and after it the
    program ends instead of starting again."""
    greek = os.path.join(os.path.dirname(SAMPLE), "tests", "fixtures", "greek.voc")
    shutil.copy(greek, os.path.join(work, "greek.voc"))
    p, win = start(env, work, [])
    try:
        check(not shows(env, win, picture(work, "exam-text")), "the help shows in the window")
        dropped = pictures_so_far(env)
        drop(env, win, os.path.join(work, "sample.voc"))
        want = picture(work, "exam-first", "sample.voc")
        if not check(not shows(env, win, want), "the dropped sample.voc's exam screen"):
            return
        log, exam_at = drawn(env, lambda rows: any("Translate: " in r for r in rows), "the exam's prompt", dropped)
        drop(env, win, os.path.join(work, "greek.voc"))
        answer_and_leave(env, win, p, exam_at)
        # Every screen the program drew from the exam's first to its end: the sample's exam, its
        # window titles (the languages, row 4) unchanged.
        titles = [screen_text(pic)[3] for pic in log.read()[exam_at:] if pic[1] == "T"]
        check(titles and all(t == titles[0] for t in titles) and "English" in titles[0],
              "greek.voc dropped during the exam: the exam went on to its end, its window titles unchanged "
              "(%d screens, %d different, the first %r)" % (len(titles), len(set(titles)), titles[:1]))
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


CASES = {"exam": on_display(exam), "greek_exam": on_display(greek_exam), "close_during_exam": on_display(close_during_exam),
         "destroyed_during_exam": on_display(destroyed_during_exam),
         "help": on_display(text_left([], 0, "no file: the help")),
         "missing_file": on_display(text_left(["nothere"], 66, "a missing file")),
         "usage": on_display(text_left(["sample.voc", "/x"], 64, "an invalid switch")),
         "help_closed": on_display(help_closed), "drop_on_help": on_display(drop_on_help),
         "drop_not_a_file": on_display(drop_not_a_file), "drop_during_exam": on_display(drop_during_exam)}

if __name__ == "__main__":
    e2e_common.main(CASES)
