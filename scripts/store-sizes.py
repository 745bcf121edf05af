#!/usr/bin/python3
"""Raw and Brotli-compressed sizes of a built interface, per file type, as the
host's asset store packs it (every file on its own, quality 11).

    scripts/store-sizes.py [DIST_DIR]
"""
import collections
import pathlib
import sys

import brotli


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "dist")
    if not (root / "index.html").is_file():
        print(f"store-sizes: {root}/index.html is missing: build the interface first (npm run build)", file=sys.stderr)
        return 1
    totals = collections.defaultdict(lambda: [0, 0, 0])
    for path in sorted(p for p in root.rglob("*") if p.is_file()):
        data = path.read_bytes()
        kind = path.suffix.lstrip(".") or "(none)"
        totals[kind][0] += 1
        totals[kind][1] += len(data)
        totals[kind][2] += len(brotli.compress(data, quality=11))
    print(f"{'type':<10}{'files':>6}{'raw KB':>11}{'Brotli KB':>11}")
    for kind, (count, raw, packed) in sorted(totals.items(), key=lambda item: -item[1][2]):
        print(f"{kind:<10}{count:>6}{raw / 1000:>11.1f}{packed / 1000:>11.1f}")
    count, raw, packed = (sum(t[i] for t in totals.values()) for i in range(3))
    print(f"{'total':<10}{count:>6}{raw / 1000:>11.1f}{packed / 1000:>11.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
