#!/usr/bin/python3
"""Subsets the bundled Japanese font to what the interface can show.

Keeps every character of the ja-JP text tables, ASCII, the non-kanji rows of
JIS X 0208 (punctuation, full-width forms, kana) and its level-1 kanji. The
source is the variable Noto Sans JP (one weight axis serves 400, 500, 600 and
700), shipped as slices by Unicode range: each slice is cut to the wanted
characters it covers, slices left with none are dropped, and a style sheet
with one @font-face per slice (and its range) is written beside the fonts in
src/styles/fonts/generated/. The browser fetches only the slices a page's
text needs; text outside the subset falls back to the system font. Does
nothing when the tables, the source fonts and this script are unchanged since
the last run.

    scripts/subset-jp-font.py
"""
import hashlib
import json
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLES = ROOT / "src/i18n/locales/ja-JP"
PACKAGE = ROOT / "node_modules/@fontsource-variable/noto-sans-jp"
SOURCE = PACKAGE / "files/noto-sans-jp-{slice}-wght-normal.woff2"
OUT_DIR = ROOT / "src/styles/fonts/generated"
OUTPUT = "noto-sans-jp-{slice}.woff2"
STYLE_SHEET = OUT_DIR / "notoSansJp.css"
STAMP = OUT_DIR / "subset.sha256"
FAMILY = "Noto Sans JP"
# The interface asks for 400 to 700; lighter requests get 400, as with static faces.
WEIGHTS = "400 700"


def table_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for item in value.values():
            yield from table_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from table_strings(item)


def jis_x_0208_rows(first, last):
    """The characters of rows first..last of JIS X 0208, through EUC-JP."""
    for row in range(first, last + 1):
        for cell in range(1, 95):
            try:
                yield bytes([0xA0 + row, 0xA0 + cell]).decode("euc_jp")
            except UnicodeDecodeError:
                pass  # unassigned cell


def wanted_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(jis_x_0208_rows(1, 8))    # symbols, full-width forms, kana, Greek, Cyrillic
    chars.update(jis_x_0208_rows(16, 47))  # level-1 kanji
    for path in sorted(TABLES.glob("*.json")):
        for text in table_strings(json.loads(path.read_text(encoding="utf-8"))):
            chars.update(c for c in text if c.isprintable())
    return "".join(sorted(chars))


def parse_range(text):
    """Code points of a CSS unicode-range value ("U+20-7e,U+3000")."""
    points = set()
    for part in text.split(","):
        match = re.fullmatch(r"\s*U\+([0-9a-fA-F]+)(?:-([0-9a-fA-F]+))?\s*", part)
        if not match:
            raise ValueError(f"unreadable unicode-range part {part!r}")
        first = int(match.group(1), 16)
        last = int(match.group(2), 16) if match.group(2) else first
        points.update(range(first, last + 1))
    return points


def css_range(points):
    """The shortest unicode-range value for a set of code points."""
    parts, ordered = [], sorted(points)
    start = prev = ordered[0]
    for point in ordered[1:] + [None]:
        if point is not None and point == prev + 1:
            prev = point
            continue
        parts.append(f"U+{start:x}" if start == prev else f"U+{start:x}-{prev:x}")
        if point is not None:
            start = prev = point
    return ",".join(parts)


def main():
    ranges_file = PACKAGE / "unicode.json"
    if not ranges_file.is_file():
        print(f"subset-jp-font: {ranges_file} is missing (npm ci)", file=sys.stderr)
        return 1
    slices = {name.strip("[]"): parse_range(value) for name, value in json.loads(ranges_file.read_text()).items()}
    text = wanted_characters()
    wanted = {ord(c) for c in text}
    # A slice's declared range can name characters that another slice draws (the Latin
    # slice names general punctuation that the numbered ones hold): each character goes
    # to the first slice that both names and draws it, so no declared range has a gap.
    cuts, placed = {}, set()
    for name, points in slices.items():
        if not points & wanted - placed:
            continue
        source = pathlib.Path(str(SOURCE).format(slice=name))
        if not source.is_file():
            print(f"subset-jp-font: {source} is missing (npm ci)", file=sys.stderr)
            return 1
        drawn = points & wanted & set(TTFont(source).getBestCmap()) - placed
        if drawn:
            cuts[name] = drawn
            placed |= drawn

    digest = hashlib.sha256()
    digest.update(text.encode("utf-8"))
    digest.update(pathlib.Path(__file__).read_bytes())
    digest.update(ranges_file.read_bytes())
    for name in sorted(cuts):
        digest.update(pathlib.Path(str(SOURCE).format(slice=name)).read_bytes())
    want = digest.hexdigest()
    outputs = {name: OUT_DIR / OUTPUT.format(slice=name) for name in cuts}
    if (STAMP.is_file() and STAMP.read_text().strip() == want and STYLE_SHEET.is_file()
            and all(p.is_file() for p in outputs.values())):
        return 0

    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for stale in OUT_DIR.glob("noto-sans-jp-*.woff2"):
        stale.unlink()
    (OUT_DIR / "subset-text.txt").write_text(text, encoding="utf-8")
    faces = []
    for name in sorted(cuts, key=lambda n: (not n.isdigit(), int(n) if n.isdigit() else 0, n)):
        points = cuts[name]
        subset.main([
            str(SOURCE).format(slice=name),
            f"--unicodes={','.join(f'{p:x}' for p in sorted(points))}",
            f"--output-file={outputs[name]}",
            "--flavor=woff2",
            "--no-hinting",
        ])
        faces.append(
            "@font-face {\n"
            f"  font-family: '{FAMILY}';\n"
            "  font-style: normal;\n"
            "  font-display: swap;\n"
            f"  font-weight: {WEIGHTS};\n"
            f"  src: url('./{outputs[name].name}?no-inline') format('woff2');\n"
            f"  unicode-range: {css_range(points)};\n"
            "}\n"
        )
    STYLE_SHEET.write_text("/* Written by scripts/subset-jp-font.py. */\n" + "".join(faces))
    STAMP.write_text(want + "\n")
    total = sum(p.stat().st_size for p in outputs.values())
    print(f"subset-jp-font: {len(text)} characters in {len(outputs)} files, {total / 1000:.0f} KB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
