#!/usr/bin/env python3
"""Draws the menu icons of both programs from their own screens.

lg_picture renders the game's screen with its first row shown and the exam screen in the middle of
an exam; each icon is a small whole element put together from pieces of them, its frame closed on
all sides (GLYPHRON: the row's large character in a box framed as the game frames its boxes;
LEXIDRIL: a window of the exam's double frame around two words of the first language, made of
the exam screen's own character cells), resampled to the usual hicolor sizes by averaging the
covered area (whole multiples stay crisp pixels).
The PNG files are committed, so building the package needs no picture tooling.
Usage (from the source tree, after a release build):
    packaging/make-icons.py build/release/lg_picture
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# GLYPHRON's icon, 32x32: the row box's frame (2 pixels, the box's colours, taken at its top left
# corner) around the row's first character (a 16x16 cell), with the game's gap inside the frame.
GAME_BOX = (12, 127)       # the row box's top left corner in the game's picture
GAME_CHARACTER = (15, 130)  # the first character's 16x16 cell
# LEXIDRIL's icon, 8x4 cells of 8x16 pixels from the exam screen: (column, row) of each cell, by
# rows: the screen's top corners and the first window's top line, two words of the first window
# between the screen's sides, and the screen's bottom corners and line (the exam screen's corners
# are its only whole ones: where its windows meet, the frames join).
LEFT, RIGHT, TOP, BOTTOM = 0, 78, 2, 24
EXAM_CELLS = [
    [(LEFT, TOP)] + [(1, TOP)] * 6 + [(RIGHT, TOP)],
    [(LEFT, 5)] + [(c, 5) for c in range(1, 7)] + [(RIGHT, 5)],   # "school"
    [(LEFT, 7)] + [(c, 7) for c in range(1, 7)] + [(RIGHT, 7)],   # "pupil "
    [(LEFT, BOTTOM)] + [(1, BOTTOM)] * 6 + [(RIGHT, BOTTOM)],
]


def render(tool, what):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "p.ppm")
        # The exam picture loads sample.voc from the working directory.
        subprocess.run([tool, what, out], cwd=SOURCE, check=True)
        data = open(out, "rb").read()
    magic, dims, maxval, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and maxval == b"255"
    w, h = map(int, dims.split())
    return w, h, pixels


def pixel(picture, x, y):
    w, _, pixels = picture
    return tuple(pixels[(y * w + x) * 3:(y * w + x) * 3 + 3])


def game_icon(picture):
    bx, by = GAME_BOX
    frame, inside = pixel(picture, bx, by), pixel(picture, bx + 2, by + 2)
    background = pixel(picture, bx - 1, by - 1)
    side, box = 32, 26  # the box's outer side, centred
    first = (side - box) // 2
    img = [[background] * side for _ in range(side)]
    for y in range(first, first + box):
        for x in range(first, first + box):
            edge = min(x - first, y - first, first + box - 1 - x, first + box - 1 - y)
            img[y][x] = frame if edge < 2 else inside
    cx, cy = GAME_CHARACTER
    at = (side - 16) // 2
    for y in range(16):
        for x in range(16):
            img[at + y][at + x] = pixel(picture, cx + x, cy + y)
    return img


def exam_icon(picture):
    img = []
    for cells in EXAM_CELLS:
        for y in range(16):
            img.append([pixel(picture, col * 8 + x, row * 16 + y) for col, row in cells for x in range(8)])
    return img


def weights(src, dst):
    """For each target index, the source indices it covers and how much of each."""
    scale = src / dst
    out = []
    for t in range(dst):
        a, b = t * scale, (t + 1) * scale
        cover = []
        s = int(a)
        while s < b and s < src:
            part = min(b, s + 1) - max(a, s)
            if part > 1e-9:
                cover.append((s, part / scale))
            s += 1
        out.append(cover)
    return out


def resample(img, size):
    wts = weights(len(img), size)
    rows = []
    for ty in range(size):
        row = []
        for tx in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy, wy in wts[ty]:
                for sx, wx in wts[tx]:
                    for c in range(3):
                        acc[c] += img[sy][sx][c] * wy * wx
            row.append(tuple(min(255, int(round(v))) for v in acc))
        rows.append(row)
    return rows


def png(img):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in img)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    size = len(img)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    icons = {"org.lexiglyph.glyphron": game_icon(render(tool, "game-row")),
             "org.lexiglyph.lexidril": exam_icon(render(tool, "exam"))}
    for name, base in icons.items():
        for size in SIZES:
            folder = os.path.join(HERE, "icons", "hicolor", "%dx%d" % (size, size), "apps")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(png(resample(base, size)))


if __name__ == "__main__":
    main()
