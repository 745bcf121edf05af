import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { localeTables } from '../../i18n/tables';

/**
 * Characters of the Japanese texts that the source font itself does not have
 * (the browser draws them with a system font); nothing else may be missing.
 */
const NOT_IN_SOURCE_FONT = new Set(['简', '℃']); // "简体中文" (the Chinese locale's own name) and "0℃高度": the bundled Japanese font lacks both

function tableCharacters(value: unknown, into = new Set<string>()): Set<string> {
  if (typeof value === 'string') {
    for (const c of value) if (!/\p{Cc}/u.test(c)) into.add(c);
  } else if (value && typeof value === 'object') {
    for (const item of Object.values(value)) tableCharacters(item, into);
  }
  return into;
}

function rangePoints(range: string): number[] {
  return range.split(',').flatMap((part) => {
    const [first, last = first] = part.trim().replace(/^U\+/i, '').split('-').map((h) => parseInt(h, 16));
    return Array.from({ length: last - first + 1 }, (_, i) => first + i);
  });
}

/** The code points and weight axis of each font file, read with the tool that cut the subset. */
function readFonts(paths: string[]): { cmap: number[]; wght: [number, number] | null }[] {
  const script = [
    'import json, sys',
    'from fontTools.ttLib import TTFont',
    'out = []',
    'for p in sys.argv[1:]:',
    '    f = TTFont(p)',
    '    axes = [a for a in f["fvar"].axes if a.axisTag == "wght"] if "fvar" in f else []',
    '    out.append({"cmap": sorted(f.getBestCmap()), "wght": [axes[0].minValue, axes[0].maxValue] if axes else None})',
    'print(json.dumps(out))',
  ].join('\n');
  const run = spawnSync('/usr/bin/python3', ['-c', script, ...paths], { encoding: 'utf8', maxBuffer: 16 * 1024 * 1024 });
  if (run.status !== 0) throw new Error(`cannot read the font files: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

const sheetPath = join(__dirname, 'generated', 'notoSansJp.css');

describe('Japanese font subset', () => {
  it('covers every character of the ja-JP texts, each file holding the range the style sheet gives it, at every weight', () => {
    expect(existsSync(sheetPath), `${sheetPath} is missing: run \`npm run fonts\``).toBe(true);
    const faces = [...readFileSync(sheetPath, 'utf8').matchAll(/font-weight: ([\d ]+);\s*src: url\('([^']+)'\) format\('woff2'\);\s*unicode-range: ([^;]+);/g)].map(
      ([, weight, url, range]) => ({ weight, path: join(__dirname, 'generated', url.replace(/\?.*$/, '')), points: rangePoints(range) }),
    );
    expect(faces.length).toBeGreaterThan(0);
    const read = readFonts(faces.map((f) => f.path));

    const mapped = new Set<number>();
    faces.forEach((face, i) => {
      const cmap = new Set(read[i].cmap);
      expect(face.points.filter((p) => !cmap.has(p)).map((p) => String.fromCodePoint(p)).join(''), face.path).toBe('');
      face.points.forEach((p) => mapped.add(p));
      // One file serves every weight the interface asks for.
      expect(face.weight).toBe('400 700');
      expect(read[i].wght?.[0]).toBeLessThanOrEqual(400);
      expect(read[i].wght?.[1]).toBeGreaterThanOrEqual(700);
    });

    const missing = [...tableCharacters(localeTables['ja-JP'])].filter(
      (c) => !mapped.has(c.codePointAt(0)!) && !NOT_IN_SOURCE_FONT.has(c),
    );
    expect(missing.join('')).toBe('');
    // Kana and level-1 kanji the texts may not use yet.
    for (const c of 'ゐヴ亜腕') expect(mapped.has(c.codePointAt(0)!), c).toBe(true);
  });
});
