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

/** The code points a font maps, read with the tool that cut the subset. */
function mappedCodePoints(fontPath: string): Set<number> {
  const run = spawnSync(
    '/usr/bin/python3',
    ['-c', 'import json, sys\nfrom fontTools.ttLib import TTFont\nprint(json.dumps(sorted(TTFont(sys.argv[1]).getBestCmap())))', fontPath],
    { encoding: 'utf8', maxBuffer: 4 * 1024 * 1024 },
  );
  if (run.status !== 0) throw new Error(`cannot read ${fontPath}: ${run.stderr}`);
  return new Set(JSON.parse(run.stdout) as number[]);
}

const css = readFileSync(join(__dirname, 'notoSansJp.css'), 'utf8');
const fonts = [...css.matchAll(/font-weight: (\d+);\s*src: url\('([^']+)'\)/g)].map(([, weight, url]) => ({
  weight,
  path: join(__dirname, url),
}));

describe('Japanese font subset', () => {
  it('is what the style sheet loads, one file per weight', () => {
    expect(fonts.map((f) => f.weight)).toEqual(['400', '500', '700']);
  });

  it.each(fonts)('weight $weight has every character of the ja-JP texts', ({ path }) => {
    expect(existsSync(path), `${path} is missing: run \`npm run fonts\``).toBe(true);
    const mapped = mappedCodePoints(path);
    const missing = [...tableCharacters(localeTables['ja-JP'])].filter(
      (c) => !mapped.has(c.codePointAt(0)!) && !NOT_IN_SOURCE_FONT.has(c),
    );
    expect(missing.join('')).toBe('');
    // Kana and level-1 kanji the texts may not use yet.
    for (const c of 'ゐヴ亜腕') expect(mapped.has(c.codePointAt(0)!), c).toBe(true);
  });
});
