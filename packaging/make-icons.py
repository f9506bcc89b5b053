#!/usr/bin/env python3
"""Draws the menu icons of both programs from their own screens.

lg_picture renders the game's screen with its first row shown and the exam screen in the middle of
an exam; each icon is a square cut from one of them (GLYPHRON: a large character in its row box;
LEXIDRIL: the corner of the first language window with its title and first word), resampled to
the usual hicolor sizes by averaging the covered area (whole multiples stay crisp pixels).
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
# icon name: (lg_picture picture, left, top, side) of the square cut from that picture
ICONS = {
    "org.lexiglyph.glyphron": ("game-row", 6, 123, 32),
    "org.lexiglyph.lexidril": ("exam", 0, 32, 64),
}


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


def crop(picture, left, top, side):
    w, _, pixels = picture
    return [[tuple(pixels[((top + y) * w + left + x) * 3:((top + y) * w + left + x) * 3 + 3])
             for x in range(side)] for y in range(side)]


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
    pictures = {}
    for name, (what, left, top, side) in ICONS.items():
        if what not in pictures:
            pictures[what] = render(tool, what)
        base = crop(pictures[what], left, top, side)
        for size in SIZES:
            folder = os.path.join(HERE, "icons", "hicolor", "%dx%d" % (size, size), "apps")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(png(resample(base, size)))


if __name__ == "__main__":
    main()
