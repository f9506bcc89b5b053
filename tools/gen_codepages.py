#!/usr/bin/env python3
"""Generates the tables of the code pages besides 437: platform/text/generated/codepages_tables.cpp (each page's
Unicode table, the case folding of relaxed matching, the sort key, the plain equivalents and the
letter compositions) and platform/text/generated/codepages_fonts.cpp (each page's 8x8 and 8x16 fonts).

Codes 0..127 of every page are code page 437's (the control pictures, ASCII and the house at 127);
codes 128..255 are the page's own characters, as Python's codecs give them. Code page 857 leaves
three codes without a character; IBM later gave 213 the euro sign, and 231 and 242 stay undefined
(U+FFFD, drawn blank, never the code of any character).

Glyphs: a character that code page 437 has is drawn with 437's glyph, so the pages share their
looks; every other character comes from Debian's VGA console fonts, found through their Unicode
tables (console-setup-linux: Lat15 for 850 and 857, Lat2 for 852, Lat7 for 775, CyrSlav for 866,
Greek for 737, Uni2 for anything else; the double low line of 850 only console-data's cp850 font
draws). There are no 8x8 fonts besides 437's: only the graphics screen draws 8x8 glyphs, and it
always shows code page 437 (the VGA8 fonts draw some letters alike, such as Ń and Ļ).
No two characters of a page look alike, but for letters of different alphabets that
are written alike (Latin A, Greek Α, Cyrillic А); the soft hyphen, which the fonts draw as the
hyphen, is drawn one pixel shorter at each end.

Case folding and sort keys come from Unicode's case mappings and decompositions plus one alphabet
list per page (ORDER below); code page 437 keeps its own tables (KEEP_437_*), which the rest of
the system has always used. Run it again after changing anything here:
python3 tools/gen_codepages.py
"""
import gzip
import os
import struct
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_tables  # noqa: E402  (code page 437's table and fonts)

FONTS = "/usr/share/consolefonts"
PAGES = [437, 850, 852, 857, 775, 866, 737]
EXTRA_CODES = {857: {213: 0x20AC}}
UNDEFINED = 0xFFFD
FONT_SOURCES = {
    850: ["Lat15"], 852: ["Lat2"], 857: ["Lat15"], 775: ["Lat7"], 866: ["CyrSlav"], 737: ["Greek"],
}
# Console fonts (console-data) in the page's own order, for characters that no font with a Unicode
# table has.
IN_PAGE_ORDER = {850: "cp850-8x%d.psf.gz", 857: "cp857-8x%d.psf.gz"}
LATIN = "a b c d e f g h i j k l m n o p q r s t u v w x y z"

# The alphabet of each page: groups separated by blanks, in order; the letters of one group share a
# rank. A letter that is not listed ranks with the letter it is made from (é with e), or with the
# letter of BASE below. Capitals rank with their small letters.
ORDER = {
    # Western Europe: the accented letters sort with their base letters; å ä ö after z as in
    # Swedish and Finnish, with æ and ø sorted as ä and ö, and Icelandic þ right after z.
    850: LATIN + " þ å äæ öø",
    # Central Europe: the letters that Polish, Czech, Slovak, Hungarian, Croatian, Slovene and
    # Romanian count as letters of their own follow their base letter; letters whose accent is
    # secondary in those languages (á, é, í, ď, ĺ, ľ, ň, ŕ, ť, ů, ú, ý) sort with the base letter.
    852: ("a ą ă â ä b c č ć d đ e ę ë f g h i î j k l ł m n ń o ó ô ö ő p q r ř s ś š ş t ţ "
          "u ü ű v w x y z ź ż ž"),
    # Turkish.
    857: "a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z",
    # The Baltic: Lithuanian and Latvian letters after their base letters, Polish as on 852,
    # then the Nordic æ ø å and the Estonian õ ä ö ü after z.
    775: ("a ą ā b c č ć d e ę ė ē f g ģ h i į ī j k ķ l ļ ł m n ņ ń o ō p q r ŗ s š ś t u ų ū "
          "v w x y z ź ż ž æ ø å õ ä ö ü"),
    # The Latin letters, then the Cyrillic alphabet (Russian, with Ukrainian є ї and
    # Belarusian ў in their places).
    866: LATIN + " а б в г д е ё є ж з и і ї й к л м н о п р с т у ў ф х ц ч ш щ ъ ы ь э ю я",
    # The Latin letters, then the Greek alphabet; final ς ranks as σ, accented vowels as plain.
    737: LATIN + " α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σς τ υ φ χ ψ ω",
}
# Letters without a decomposition and the letter they sort with where the page does not list them.
BASE = {"æ": "a", "ø": "o", "ß": "s", "ð": "d", "đ": "d", "ł": "l", "ı": "i", "þ": "t"}

# Code page 437's tables as the programs have always had them.
KEEP_437_FOLD = {128: 135, 142: 132, 143: 134, 144: 130, 146: 145, 153: 148, 154: 129, 165: 164}
KEEP_437_SORT = [([143], 123), ([142], 124), ([153], 125), ([144, 130, 138, 137, 136], ord("e")),
                 ([160, 133, 131, 146], ord("a")), ([154, 163, 151, 129, 150], ord("u")),
                 ([162, 149], ord("o")), ([128, 135], ord("c")), ([152], ord("y")),
                 ([161, 141, 139], ord("i")), ([164, 165], ord("n"))]

# Plain equivalents that Unicode's decompositions do not give.
EXPLICIT = {
    "\u2018": "'", "\u2019": "'", "\u201A": "'", "\u201B": "'", "\u2032": "'",
    "\u201C": '"', "\u201D": '"', "\u201E": '"', "\u201F": '"', "\u2033": '"',
    "\u2010": "-", "\u2012": "-", "\u2013": "-", "\u2014": "-", "\u2015": "-", "\u2212": "-",
    "\u2044": "/", "\u2039": "<", "\u203A": ">", "\u02C6": "^", "\u02DC": "~",
    "œ": "oe", "Œ": "OE", "ș": "ş", "Ș": "Ş", "ț": "ţ", "Ț": "Ţ",
    "\u20AC": "EUR",
    "і": "i", "І": "I",  # Ukrainian and Belarusian i, written with the Latin letter on 866
}
EQUIV_RANGES = [(0x00A0, 0x3000), (0xFB00, 0xFB50), (0xFF00, 0xFFF0)]
COMPAT_TAGS = {"<compat>", "<noBreak>", "<fraction>", "<super>", "<sub>", "<font>", "<wide>",
               "<narrow>", "<circle>", "<square>", "<small>"}


def load_font(name):
    """A console font's glyphs and its Unicode table (character -> glyph index)."""
    path = os.path.join(FONTS, name + ".psf.gz")
    if not os.path.exists(path):
        sys.exit("%s is missing: tools/install-deps installs console-setup-linux" % path)
    data = gzip.open(path).read()
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height: 4 + (i + 1) * height] for i in range(count)]
        if not mode & 2:
            sys.exit("%s has no Unicode table" % name)
        p = 4 + count * height
        for i in range(count):
            seq = False
            while True:
                (v,) = struct.unpack("<H", data[p:p + 2])
                p += 2
                if v == 0xFFFF:
                    break
                if v == 0xFFFE:
                    seq = True
                elif not seq:
                    table.setdefault(v, i)
        return glyphs, table
    magic, _, header, flags, count, size, height, width = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572 or width != 8 or not flags & 1:
        sys.exit("%s: an 8 pixel wide PSF2 font with a Unicode table expected" % name)
    glyphs = [data[header + i * size: header + (i + 1) * size] for i in range(count)]
    p = header + count * size
    for i in range(count):
        seq = False
        while data[p] != 0xFF:
            if data[p] == 0xFE:
                seq = True
                p += 1
                continue
            n = 1 if data[p] < 0x80 else 2 if data[p] < 0xE0 else 3 if data[p] < 0xF0 else 4
            if not seq:
                table.setdefault(ord(data[p:p + n].decode("utf-8")), i)
            p += n
        p += 1
    return glyphs, table


def page_unicode(number, cp437):
    if number == 437:
        return list(cp437)
    table = cp437[:128]
    for b in range(128, 256):
        if b in EXTRA_CODES.get(number, {}):
            table.append(EXTRA_CODES[number][b])
            continue
        try:
            table.append(ord(bytes([b]).decode("cp%d" % number)))
        except UnicodeDecodeError:
            table.append(UNDEFINED)
    return table


def page_font(number, uni, cp437, font437, height):
    sources = [load_font("%s-VGA16" % s) for s in FONT_SOURCES[number] + ["Uni2"]]
    by_char = {cp437[c]: font437[c] for c in range(1, 256) if c not in gen_tables.BLANK}
    glyphs = list(font437[:128]) + [None] * 128
    owner = {bytes(g): cp437[c] for c, g in enumerate(glyphs[:128]) if c not in gen_tables.BLANK}
    # The characters that code page 437 has keep its glyphs; the others take what is left.
    for code in sorted(range(128, 256), key=lambda c: uni[c] not in by_char):
        u = uni[code]
        if u in (UNDEFINED, 0xA0):
            glyphs[code] = bytes(height)
            continue
        candidates = [by_char[u]] if u in by_char else []
        candidates += [g[t[u]] for g, t in sources if u in t]
        if not candidates and number in IN_PAGE_ORDER:
            candidates.append(gen_tables.load_psf(IN_PAGE_ORDER[number] % height, height)[code])
        if u == 0xAD:  # every font draws the soft hyphen as the hyphen: a shorter one of its own
            candidates.append(bytes(narrowed(r) for r in by_char[ord("-")]))
        for rows in candidates:
            rows = bytes(rows)
            if any(rows) and alike_allowed(owner.get(rows, u), u):
                break
        else:
            sys.exit("cp%d: no picture of its own for code %d (U+%04X), %s" % (number, code, u, [
                "U+%04X" % owner.get(bytes(r), 0) for r in candidates]))
        owner[rows] = u
        glyphs[code] = rows
    return glyphs


def script(u):
    ch = chr(u)
    if not unicodedata.category(ch).startswith("L"):
        return None
    return unicodedata.name(ch).split()[0]  # LATIN, GREEK, CYRILLIC


def alike_allowed(a, b):
    """Two characters may share a picture when they are the same character, or letters of
    different alphabets that are written alike (Latin A, Greek Α, Cyrillic А)."""
    return a == b or (script(a) is not None and script(b) is not None and script(a) != script(b))


def narrowed(row):
    """A pixel row without its leftmost and rightmost lit pixels."""
    if not row:
        return 0
    lit = [b for b in range(8) if row >> b & 1]
    return row & ~(1 << lit[0]) & ~(1 << lit[-1]) & 0xFF


def small_of(ch):
    low = ch.lower()
    if len(low) == 2 and low[1] == "\u0307":
        low = low[0]  # capital I with dot above: its small letter is i
    return low if len(low) == 1 else ch


def fold_table(number, uni):
    if number == 437:
        return [KEEP_437_FOLD.get(c, c + 32 if 65 <= c <= 90 else c) for c in range(256)]
    code_of = {u: c for c, u in enumerate(uni) if c >= 32 and u != UNDEFINED}
    table = list(range(256))
    for c in range(65, 256):
        if 91 <= c < 128:
            continue
        ch = chr(uni[c])
        if unicodedata.category(ch) in ("Lu", "Lt"):
            small = small_of(ch)
            if small != ch and ord(small) in code_of:
                table[c] = code_of[ord(small)]
    return table


def rank_letter(ch, groups):
    """The group index of a letter, or None when the page's alphabet has no place for it."""
    low = small_of(ch)
    if low in groups:
        return groups[low]
    base = unicodedata.normalize("NFD", low)[0]
    base = BASE.get(base, base)
    return groups.get(base)


def sort_table(number, uni):
    if number == 437:
        table = list(range(256))
        for c in range(65, 91):
            table[c] = c + 32
        for codes, key in KEEP_437_SORT:
            for c in codes:
                table[c] = key
        return table
    groups = {}
    present = {chr(u) for u in uni}
    index = 0
    for group in ORDER[number].split():
        members = [ch for ch in group if ch in present or ch.upper() in present]
        if not members:
            continue
        for ch in members:
            groups[ch] = index
        index += 1
    ranks = [None] * 256
    for c in range(256):
        ch = chr(uni[c])
        if c >= 32 and uni[c] != UNDEFINED and unicodedata.category(ch).startswith("L"):
            ranks[c] = rank_letter(ch, groups)
    table = [0] * 256
    for c in range(256):
        if ranks[c] is not None:
            table[c] = 97 + ranks[c]
    nxt = 97 + index
    for c in range(256):
        if ranks[c] is None:
            if c < 97:
                table[c] = c
            else:
                table[c] = nxt
                nxt += 1
    if nxt > 256:
        sys.exit("cp%d: too many sort keys" % number)
    unranked = [chr(uni[c]) for c in range(128, 256) if ranks[c] is None
                and unicodedata.category(chr(uni[c])).startswith("L")]
    print("cp%d: %d letter ranks; letters sorted as symbols: %s"
          % (number, index, " ".join(unranked)))
    return table


def equivalents(page_chars):
    held = set(page_chars) | {chr(c) for c in range(32, 127)}

    def direct(ch):
        if ch in EXPLICIT:
            return EXPLICIT[ch]
        dec = unicodedata.decomposition(ch).split()
        if not dec:
            return None
        if dec[0].startswith("<"):
            if dec[0] not in COMPAT_TAGS:
                return None
            return unicodedata.normalize("NFC", "".join(chr(int(x, 16)) for x in dec[1:]))
        if len(dec) == 1:
            return chr(int(dec[0], 16))  # a character that is only another one's double
        return None

    def resolve(ch, depth=0):
        out = direct(ch)
        if out is None or depth > 4:
            return None
        result = ""
        for c in out:
            if c in held:
                result += c
            else:
                sub = resolve(c, depth + 1)
                if sub is None:
                    return None
                result += sub
        return result

    table = {}
    for lo, hi in EQUIV_RANGES:
        for cp in range(lo, hi):
            ch = chr(cp)
            if unicodedata.category(ch) in ("Cc", "Cs", "Co", "Cn", "Mn", "Me", "Mc"):
                continue
            eq = resolve(ch)
            if eq and eq != ch and len(eq) <= 4:
                table[cp] = eq
    return table


def compositions(chars):
    out = {}
    for ch in sorted(chars):
        dec = unicodedata.decomposition(ch).split()
        if len(dec) == 2 and not dec[0].startswith("<"):
            base, mark = int(dec[0], 16), int(dec[1], 16)
            if 0x300 <= mark <= 0x36F:
                out[(base, mark)] = ord(ch)
    return out


def u32(text):
    return 'U"' + "".join("\\U%08X" % ord(c) for c in text) + '"'


def write_array(out, ctype, name, values, fmt, per_line):
    out.write("const std::array<%s, 256> %s = {\n" % (ctype, name))
    for i in range(0, 256, per_line):
        out.write("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",\n")
    out.write("};\n\n")


def write_font(out, name, glyphs, height, first=0):
    """Glyphs first..255 of a font (the codes below first are code page 437's)."""
    out.write("const std::array<std::array<std::uint8_t, %d>, %d> %s = {{\n" % (height, 256 - first, name))
    for code in range(first, 256):
        rows = glyphs[code]
        out.write("    {{" + ", ".join("0x%02X" % b for b in rows) + "}},  // %d\n" % code)
    out.write("}};\n\n")


HEADER = """// Generated by tools/gen_codepages.py from %s.
// Do not edit by hand.
#include "platform/text/generated/tables.h"

namespace pc {

"""


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "text", "generated")
    cp437 = gen_tables.cp437_unicode()
    fonts437 = {h: [bytes(g) for g in gen_tables.cp437_font(h)] for h in (8, 16)}
    unis = {n: page_unicode(n, cp437) for n in PAGES}
    all_chars = {chr(u) for n in PAGES for u in unis[n][128:] if u != UNDEFINED}
    with open(os.path.join(root, "codepages_tables.cpp"), "w") as out:
        out.write(HEADER % "Python's code page codecs and Unicode's character database")
        for n in PAGES:
            if n != 437:
                write_array(out, "char32_t", "kCp%dToUnicode" % n, unis[n], "0x%04X", 8)
            write_array(out, "std::uint8_t", "kCp%dFold" % n, fold_table(n, unis[n]), "%3d", 16)
            write_array(out, "std::uint8_t", "kCp%dSortKey" % n, sort_table(n, unis[n]), "%3d", 16)
        eq = equivalents(all_chars)
        out.write("const PlainEquivalent kPlainEquivalents[] = {\n")
        for cp in sorted(eq):
            out.write("    {0x%04X, %s},\n" % (cp, u32(eq[cp])))
        out.write("};\nconst std::size_t kPlainEquivalentCount = %d;\n\n" % len(eq))
        comp = compositions(all_chars | {chr(c) for c in eq})
        out.write("const LetterComposition kLetterCompositions[] = {\n")
        for (base, mark), ch in sorted(comp.items()):
            out.write("    {0x%04X, 0x%04X, 0x%04X},\n" % (base, mark, ch))
        out.write("};\nconst std::size_t kLetterCompositionCount = %d;\n" % len(comp))
        out.write("\n}  // namespace pc\n")
    with open(os.path.join(root, "codepages_fonts.cpp"), "w") as out:
        out.write(HEADER % ("Debian's VGA console fonts (console-setup-linux) and code page 437's "
                            "fonts,\n// through the fonts' Unicode tables"))
        # Codes 0..127 of every page are 437's, glyphs too: a page's own font holds 128..255.
        for n in PAGES[1:]:
            glyphs = page_font(n, unis[n], cp437, fonts437[16], 16)
            if glyphs[:128] != fonts437[16][:128]:
                sys.exit("cp%d: codes 0..127 are not drawn as in code page 437" % n)
            write_font(out, "kCp%dFont8x16High" % n, glyphs, 16, first=128)
        out.write("}  // namespace pc\n")
    print("%d plain equivalents, %d compositions" % (len(eq), len(comp)))


if __name__ == "__main__":
    main()
