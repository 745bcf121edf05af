#!/usr/bin/python3
"""Subsets the bundled Japanese font to what the interface can show.

Keeps every character of the ja-JP text tables, ASCII, the non-kanji rows of
JIS X 0208 (punctuation, full-width forms, kana) and its level-1 kanji, and
writes one WOFF2 per weight to src/styles/fonts/generated/. Text outside the
subset falls back to the system font. Does nothing when the tables, the
source fonts and this script are unchanged since the last run.

    scripts/subset-jp-font.py
"""
import hashlib
import json
import pathlib
import sys

from fontTools import subset

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLES = ROOT / "src/i18n/locales/ja-JP"
SOURCE = ROOT / "node_modules/@fontsource/noto-sans-jp/files/noto-sans-jp-japanese-{weight}-normal.woff2"
OUT_DIR = ROOT / "src/styles/fonts/generated"
OUTPUT = "noto-sans-jp-{weight}.woff2"
STAMP = OUT_DIR / "subset.sha256"
WEIGHTS = (400, 500, 700)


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


def main():
    sources = {w: pathlib.Path(str(SOURCE).format(weight=w)) for w in WEIGHTS}
    for path in sources.values():
        if not path.is_file():
            print(f"subset-jp-font: {path} is missing (npm ci)", file=sys.stderr)
            return 1
    text = wanted_characters()
    digest = hashlib.sha256()
    digest.update(text.encode("utf-8"))
    digest.update(pathlib.Path(__file__).read_bytes())
    for path in sources.values():
        digest.update(path.read_bytes())
    want = digest.hexdigest()
    outputs = [OUT_DIR / OUTPUT.format(weight=w) for w in WEIGHTS]
    if STAMP.is_file() and STAMP.read_text().strip() == want and all(p.is_file() for p in outputs):
        return 0

    OUT_DIR.mkdir(parents=True, exist_ok=True)
    text_file = OUT_DIR / "subset-text.txt"
    text_file.write_text(text, encoding="utf-8")
    for weight, output in zip(WEIGHTS, outputs):
        subset.main([
            str(sources[weight]),
            f"--text-file={text_file}",
            f"--output-file={output}",
            "--flavor=woff2",
            "--no-hinting",
        ])
    STAMP.write_text(want + "\n")
    sizes = ", ".join(f"{p.name} {p.stat().st_size / 1000:.0f} KB" for p in outputs)
    print(f"subset-jp-font: {len(text)} characters: {sizes}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
