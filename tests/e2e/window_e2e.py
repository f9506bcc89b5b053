#!/usr/bin/python3
"""GLYPHRON in a real SDL window under Xvfb, end to end.

A screenshot of the window at the first prompt is compared with the emulated picture scaled;
the window is made 1280x960 and keys sent to it play a go (refused keys change nothing; wrong
twice: TRY AGAIN, then WRONG and the lost-game sound, whose tones and pauses keep their lengths
within 5 ms); Shift+F3 at the end-of-game prompt does not play again, F3 does; closing the window
ends the program with exit code 0. Then the ways of leaving (Esc at the end-of-game prompt,
closing the window) are run many times, six games at once beside two busy loops: each must end
at once with exit code 0 and nothing on standard error. Without a display the program refuses
with NO GRAPHICS and exit code 1.
Each case that needs a display starts an Xvfb of its own.
Usage: window_e2e.py [--list] [--case NAME]... GLYPHRON LG_PICTURE
"""
import array
import ctypes
import os
import random
import subprocess
import sys
import threading
import time

import e2e_common
from e2e_common import check, wait
from xwin import (PictureLog, close_by_manager, close_window, find_window, letterbox, on_display, picture_has,
                  read_ppm, screen_shows, screenshot, start_window_manager, why_no_window, without_display, xdotool)

BIN, PICTURE = e2e_common.args(2, "GLYPHRON LG_PICTURE")


def matches(shot, pic):
    sw, sh, rows = shot
    pw, ph, pix = pic
    x0, y0, w, h = letterbox(sw, sh)
    same = 0
    for y in range(ph):
        sy = y0 + int((y + 0.5) * h / ph)
        for x in range(pw):
            sx = x0 + int((x + 0.5) * w / pw)
            same += rows[sy][sx] == pix[y * pw + x]
    return same / (pw * ph)


def region_has(shot, pic_box, colour):
    """Whether the screenshot shows colour inside a box of picture coordinates."""
    sw, sh, rows = shot
    x0, y0, w, h = letterbox(sw, sh)
    x1, y1, x2, y2 = pic_box
    for y in range(y0 + y1 * h // 200, y0 + (y2 + 1) * h // 200):
        for x in range(x0 + x1 * w // 320, x0 + (x2 + 1) * w // 320):
            if rows[y][x] == colour:
                return True
    return False


# Where the answer prompt and the end-of-game prompt show, in white.
ANSWER_PROMPT, END_PROMPT, WHITE = (3, 171, 316, 196), (15, 51, 86, 67), (255, 255, 255)


def tone_log(path):
    """The speaker's tone changes the program logged: (microseconds, frequency)."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [tuple(map(int, line.split())) for line in f if line.strip()]


def tone_bursts(raw, rate=48000):
    """The bursts of a square wave in the disk audio driver's S16 mono samples (runs of samples
    between silences), each as its frequency rounded to 10 Hz from its median half period."""
    a = array.array("h")
    a.frombytes(open(raw, "rb").read())
    bursts, i, n = [], 0, len(a)
    while i < n:
        if a[i] == 0:
            i += 1
            continue
        halves = []
        while i < n and a[i] != 0:
            j = i
            while j < n and a[j] != 0 and (a[j] > 0) == (a[i] > 0):
                j += 1
            halves.append(j - i)
            i = j
        half = sorted(halves)[len(halves) // 2]
        bursts.append(round(rate / (2 * half), -1))
    return bursts


def sound_runs(raw, rate=48000):
    """The lengths in milliseconds of the sounding runs (samples not 0) in the disk audio driver's
    S16 mono samples, and of the silences between them."""
    a = array.array("h")
    a.frombytes(open(raw, "rb").read())
    runs, i, n = [], 0, len(a)
    while i < n:
        j = i
        while j < n and (a[j] != 0) == (a[i] != 0):
            j += 1
        runs.append((a[i] != 0, (j - i) * 1000 / rate))
        i = j
    while runs and not runs[0][0]:
        runs.pop(0)
    if runs and runs[-1][0]:
        runs.pop()  # still sounding: not yet its whole length
    while runs and not runs[-1][0]:
        runs.pop()
    return [ms for on, ms in runs if on], [ms for on, ms in runs if not on]


LANES, ROUNDS, BUSY_LOOPS = 6, 6, 2


def under_load(runs, at_once):
    """Calls each (function, arguments) of runs, at_once of them at a time in threads, while
    BUSY_LOOPS processes keep the machine's cores busy."""
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(BUSY_LOOPS)]
    try:
        for first in range(0, len(runs), at_once):
            lanes = [threading.Thread(target=f, args=a) for f, a in runs[first:first + at_once]]
            for t in lanes:
                t.start()
            for t in lanes:
                t.join()
    finally:
        for b in busy:
            b.kill()
            b.wait()


def game_end(game, timeout):
    """Waits up to timeout seconds for the game to end: (its exit code, or a note that it still
    ran and was killed; what it wrote to standard error)."""
    try:
        rc = game.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        rc = "still running after %d s" % timeout
    return rc, game.stderr.read().decode(errors="replace")


def leaving_runs(env, work):
    """Leaves the game in the ways a player does, many times, LANES games at once beside busy loops.

    Each run's last step is timed to the program's end; every run must end with exit code 0
    within LEAVE_S and write nothing to standard error. Ctrl-C is pressed once the answer prompt
    shows (ANSWER), Esc once the end-of-game prompt shows (PROMPT): each prompt empties the
    keyboard's buffer first, as the PC's did, so a key typed while a loaded machine is still
    drawing it is rightly lost."""
    LEAVE_S = 3.0
    sequences = {
        "Ctrl-C, Esc": ["ANSWER", "ctrl+c", "PROMPT", "Escape"],
        "F3, Ctrl-C, Esc": ["ANSWER", "F3", 0.2, "ctrl+c", "PROMPT", "Escape"],
        "modifiers, Ctrl-C, Shift+F3, F3, keys during the row, close": [
            "shift ctrl alt shift+ctrl", "ANSWER", "ctrl+c", 0.2, "shift+F3", 0.2, "F3", 0.2, "a b 1 alt+a", "CLOSE"],
        "keys, close": ["a 1 shift+F3", "CLOSE"],
    }
    results, lock = [], threading.Lock()

    def run(name, seq):
        pictures = PictureLog(os.path.join(work, "pictures-%d.log" % threading.get_ident()))
        game = subprocess.Popen([BIN], env=dict(env, LG_PICTURE_LOG=pictures.path), cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        win = find_window(env, game)
        if not win:
            with lock:
                results.append((name, why_no_window(env, game), None, ""))
            return
        last, seen = time.monotonic(), 0
        for step in seq:
            if isinstance(step, float):
                time.sleep(step)
                continue
            if step in ("ANSWER", "PROMPT"):
                # The prompt as the program drew it (it has emptied the keyboard's buffer by then),
                # after the first row's show and any key before.
                box = ANSWER_PROMPT if step == "ANSWER" else END_PROMPT
                found = pictures.wait_for(lambda p: picture_has(p, box, 3), 30, None, seen)
                seen = found if found is not None else len(pictures.read())
                continue
            last = time.monotonic()
            if step == "CLOSE":
                refused = close_window(env["DISPLAY"], win)
                if refused:  # the window was gone before it was asked to close
                    game.kill()
                    with lock:
                        results.append((name, "window gone before the close: " + refused, None, ""))
                    return
            else:
                # The last key may reach a window that is already gone: xdotool's complaint
                # about that is its own, not the program's.
                xdotool(env, "key", "--window", win, "--delay", "30", *step.split())
        rc, err = game_end(game, 15)
        took = time.monotonic() - last
        with lock:
            results.append((name, rc, took, err))

    names = [sequence for _ in range(ROUNDS) for sequence in sequences][:LANES * ROUNDS]
    under_load([(run, (n, sequences[n])) for n in names], LANES)
    for name in sequences:
        mine = [r for r in results if r[0] == name]
        bad = [r for r in mine if r[1] != 0 or r[3] or r[2] is None or r[2] > LEAVE_S]
        slowest = max((r[2] for r in mine if r[2] is not None), default=float("nan"))
        check(not bad and len(mine) == names.count(name),
              "leaving by %s, %d runs under load: exit code 0 within %.1f s, nothing on standard error "
              "(slowest %.2f s)%s" % (name, len(mine), LEAVE_S, slowest,
                                      "".join("\n       %r %r %s" % (r[1], r[2], r[3].strip()[:120]) for r in bad)))


def random_moments(env, work, manager=None):
    """Closes the window at random moments under load: during the first row's show (0.6 to 2.1 s
    after the window appears), or after keys typed at random moments during the show, the answer,
    TRY AGAIN's second look and the sound. Four games at once beside two busy loops, RUNS in all;
    each must end with exit code 0 within LEAVE_S of the close and write nothing to standard
    error. With `manager`, a window manager runs and the close goes through it."""
    RUNS, AT_ONCE, LEAVE_S = 16, 4, 3.0
    rng = random.Random(int(os.environ.get("LG_E2E_SEED", "0")) or None)
    seed_note = "seed %d" % rng.randrange(1 << 30)
    rng.seed(seed_note)
    wm = start_window_manager(env, manager) if manager else None
    results, lock = [], threading.Lock()

    def run(k):
        plan = []
        if k % 2 == 0:
            plan.append(rng.uniform(0.6, 2.1))
        else:  # keys at random moments, then the close
            for _ in range(rng.randint(1, 4)):
                plan += [rng.uniform(0.0, 1.5), rng.choice(["1", "a", "Return", "1 Return", "BackSpace", "ctrl+c"])]
            plan.append(rng.uniform(0.0, 1.0))
        game = subprocess.Popen([BIN], env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        win = find_window(env, game)
        if not win:
            with lock:
                results.append((k, plan, why_no_window(env, game), None, ""))
            return
        for step in plan:
            if isinstance(step, float):  # keys and the close at random moments: the moment is the point
                time.sleep(step)
            else:
                xdotool(env, "key", "--window", win, "--delay", "30", *step.split())
        closed = time.monotonic()
        refused = (close_by_manager if manager else close_window)(env["DISPLAY"], win)
        rc, err = game_end(game, 10)
        took = time.monotonic() - closed
        with lock:
            results.append((k, plan, rc, took, err + refused))

    try:
        under_load([(run, (k,)) for k in range(RUNS)], AT_ONCE)
    finally:
        if wm:
            wm.kill()
            wm.wait()
    bad = [r for r in results if r[2] != 0 or r[4] or r[3] is None or r[3] > LEAVE_S]
    slowest = max((r[3] for r in results if r[3] is not None), default=float("nan"))
    check(not bad and len(results) == RUNS,
          "closing at random moments%s, %d runs under load (%s): exit code 0 within %.1f s, nothing on "
          "standard error (slowest %.2f s)" % (" through the window manager" if manager else "", len(results),
                                                seed_note, LEAVE_S, slowest),
          ["run %d, plan %r: %r after %r s %s" % (r[0], r[1], r[2], r[3], r[4].strip()[:120]) for r in bad] or None)


def busy_display(env, work):
    """Games started while other clients keep connecting to the display, as when a desktop session
    starts many programs at once: the server turns some connections away for a moment (the
    connection is refused as "temporarily unavailable" or reset). Six games at once, three times:
    each must open its window all the same, not end with NO GRAPHICS."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    stop, turned_away = threading.Event(), []

    def connect_again_and_again():
        while not stop.is_set():
            c = xcb.xcb_connect(env["DISPLAY"].encode(), None)
            if xcb.xcb_connection_has_error(c):
                turned_away.append(1)
            xcb.xcb_disconnect(c)

    storm = [threading.Thread(target=connect_again_and_again) for _ in range(12)]
    for t in storm:
        t.start()
    results = []
    try:
        wait(lambda: turned_away, 10)
        for _ in range(3):
            games = [subprocess.Popen([BIN], env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                     for _ in range(6)]
            for game in games:
                results.append("window" if find_window(env, game) else why_no_window(env, game))
            for game in games:
                game.kill()
                game.wait()
    finally:
        stop.set()
        for t in storm:
            t.join()
    check(turned_away, "the display turned connections away meanwhile (%d)" % len(turned_away))
    check(results.count("window") == 18, "18 games started on the busy display each opened its window",
          [r for r in results if r != "window"] or None)


def no_display():
    """Without a display: NO GRAPHICS, exit code 1."""
    r = subprocess.run([BIN], env=without_display(), capture_output=True, text=True, timeout=20)
    check(r.returncode == 1 and "adapter on your computer is NO GRAPHICS." in r.stdout,
          "no display: NO GRAPHICS, exit code 1 (%d)" % r.returncode)


def start_game(env, work, seen=lambda shot: region_has(shot, ANSWER_PROMPT, WHITE)):
    """GLYPHRON at its first prompt (once seen(screenshot) holds), its tones logged and recorded,
    its pictures logged (work/pictures.log, see PictureLog):
    (process, window, raw, tone log, the last screenshot or None)."""
    raw, log = os.path.join(work, "tones.raw"), os.path.join(work, "tones.log")
    game = subprocess.Popen([BIN], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=dict(env, SDL_DISKAUDIOFILE=raw, LG_TONE_LOG=log,
                                     LG_PICTURE_LOG=os.path.join(work, "pictures.log")))
    win = find_window(env, game)
    if not check(win, "a window titled GLYPHRON"):
        raise AssertionError(why_no_window(env, game))
    # The first row is shown for 2 seconds; then the answer prompt.
    shot = screen_shows(env, win, seen, 15)
    return game, win, raw, log, shot


def first_prompt(env, work):
    """A screenshot of the window at the first prompt is the emulated picture scaled."""
    subprocess.run([PICTURE, "game-prompt", os.path.join(work, "want.ppm")], check=True)
    pic = read_ppm(os.path.join(work, "want.ppm"))
    game, win, _, _, shot = start_game(env, work, lambda shot: matches(shot, pic) > 0.999)
    try:
        ratio = matches(shot or screenshot(env, win), pic)
        check(ratio > 0.999, "the window shows the emulated picture scaled (%.4f of pixels)" % ratio)
    finally:
        game.kill()
        game.wait()


def play(env, work):
    """A go in a 1280x960 window: refused keys, TRY AGAIN, WRONG and the lost-game sound, Shift+F3
    and F3 at the end-of-game prompt, closing the window."""
    game, win, raw, log, _ = start_game(env, work)
    display = env["DISPLAY"]
    # A big window: drawing it takes longest.
    subprocess.run(["xdotool", "windowsize", "--sync", win, "1280", "960"], env=env)
    screen_shows(env, win, lambda shot: shot[:2] == (1280, 960) and region_has(shot, ANSWER_PROMPT, WHITE), 10,
                 "the answer prompt in the window made 1280x960")

    def keys(*k):
        subprocess.run(["xdotool", "key", "--window", win, "--delay", "40"] + list(k), env=env)

    def typed(text):
        subprocess.run(["xdotool", "type", "--window", win, "--delay", "40", text], env=env)

    empty = screenshot(env, win)
    typed("1")
    before = screen_shows(env, win, lambda shot: shot[2] != empty[2], 10, "the typed 1 at the answer prompt")
    keys("alt+a", "alt+1", "shift+F3", "ctrl+BackSpace", "BackSpace")  # ⌂ typed and taken away
    typed("\u2665\u266a")
    # A 2 typed and taken away after them: once it has come and gone, the keys before it have been
    # handled, and the screen is as before them only if they changed nothing.
    typed("2")
    screen_shows(env, win, lambda shot: shot[2] != before[2], 10, "the typed 2 after the refused keys")
    keys("BackSpace")
    after = screen_shows(env, win, lambda shot: shot[2] == before[2], 5)
    check(after, "Alt+A, Alt+1, Shift+F3 and typed \u2665 \u266a change nothing at the answer prompt")
    pictures = PictureLog(os.path.join(work, "pictures.log"))
    shown = len(pictures.read())
    keys("Return")
    # TRY AGAIN, then the answer prompt goes while the row is shown again, then comes back: seen
    # in the pictures the program gave the window, each however briefly it was shown. The second
    # look at the first row (one character) lasts 1500 + 500 - 50 ms.
    try_again = pictures.wait_for(lambda p: picture_has(p, (15, 90, 304, 107), 2), 30, "TRY AGAIN", shown)
    look = pictures.wait_for(lambda p: not picture_has(p, ANSWER_PROMPT, 3), 30, "the second look at the row",
                             try_again)
    again = pictures.wait_for(lambda p: picture_has(p, ANSWER_PROMPT, 3), 30, "the answer prompt again", look)
    shown_ms = (pictures.pictures[again][0] - pictures.pictures[look][0]) / 1000
    check(shown_ms >= 1950 - 1, "TRY AGAIN and a second look at the row for 1.95 s (%.0f ms)" % shown_ms)
    screen_shows(env, win, lambda shot: region_has(shot, ANSWER_PROMPT, WHITE), 30,
                 "the answer prompt again in the window")
    typed("1")
    keys("Return")
    # WRONG and the lost-game sound, then the end-of-game prompt.
    check(screen_shows(env, win, lambda shot: region_has(shot, END_PROMPT, WHITE), 15), "the end-of-game prompt")
    steps = tone_log(log)
    check([f for _, f in steps] == [300, 0] * 10, "the program asked for ten tones of 300 Hz, each ended (%r)"
          % [f for _, f in steps])
    # What the audio device received, sample for sample: each tone and pause at its length within
    # a millisecond, however late the program woke up on a busy machine.
    wait(lambda: os.path.exists(raw) and len(sound_runs(raw)[0]) >= 10, 5)
    lengths, pauses = sound_runs(raw) if os.path.exists(raw) else ([], [])
    errors = [abs(x - 80) for x in lengths] + [min(abs(x - 25), abs(x - 105)) for x in pauses]
    check(len(lengths) == 10 and all(e <= 1 for e in errors),
          "the lost-game sound in a 1280x960 window: ten tones of 80 ms, pauses of 25 or 105 ms, "
          "within 1 ms (tones %s; pauses %s)" % (" ".join("%.1f" % x for x in lengths),
                                                 " ".join("%.1f" % x for x in pauses)))
    bursts = tone_bursts(raw) if os.path.exists(raw) else []
    check(bursts == [300] * 10, "the audio device played ten bursts of 300 Hz (%r)" % bursts)
    keys("shift+F3")
    # Nothing may happen: the prompt is watched for a second.
    gone = screen_shows(env, win, lambda shot: not region_has(shot, END_PROMPT, WHITE), 1.0)
    check(not gone, "Shift+F3 at the end-of-game prompt does not play again")
    keys("F3")
    check(screen_shows(env, win, lambda shot: not region_has(shot, END_PROMPT, WHITE), 10), "F3 starts a new game")
    t0 = time.monotonic()
    refused = close_window(display, win)
    rc, err = ended(game)
    check(rc == 0 and not err and not refused,
          "closing the window ends the program with exit code 0 (%r) in %.2f s %s%s"
          % (rc, time.monotonic() - t0, err.strip()[:200], refused))


def ended(game):
    """The game's exit status once it has ended within 10 s (else None, the game killed), and what
    it wrote on standard error."""
    try:
        rc = game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        rc = None
    return rc, game.stderr.read().decode(errors="replace")


def destroyed(env, work):
    """Another program destroys the window (xdotool windowclose) at the answer prompt: that is a
    close, exit code 0 and nothing on standard error."""
    game, win, _, _, _ = start_game(env, work)
    xdotool(env, "windowclose", win)
    rc, err = ended(game)
    check(rc == 0 and not err, "a window destroyed by another program ends the game with exit code 0 (%r), "
                               "nothing on standard error (%r)" % (rc, err.strip()[:200]))


CASES = {"no_display": no_display, "first_prompt": on_display(first_prompt), "play": on_display(play),
         "destroyed_by_another_program": on_display(destroyed),
         "leaving_under_load": on_display(leaving_runs),
         "closing_at_random_moments": on_display(random_moments),
         "busy_display": on_display(busy_display),
         "closing_at_random_moments_with_a_window_manager": on_display(
             lambda env, work: random_moments(env, work, manager="openbox"))}

if __name__ == "__main__":
    e2e_common.main(CASES)
