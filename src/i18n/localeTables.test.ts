import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { APP_LOCALES } from './locales';
import type { LocaleTable } from './mergeLocale';
import { localeTables } from './tables';

/**
 * Keys built at run time from a prefix (for example release highlights
 * "app.release.notes.v1_7_2.highlights"). Every table key under one of these
 * counts as used. Add a prefix here when code builds keys this way.
 */
const DYNAMIC_KEY_PREFIXES: readonly string[] = ['app.release.notes.', 'weatherRadar.layersMeta.', 'weatherRadar.errors.', 'atc.load.'];

const SRC = join(__dirname, '..');
const LOCALES_DIR = join(__dirname, 'locales');

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.(ts|tsx)$/.test(name) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

function leafKeys(table: LocaleTable, prefix = ''): string[] {
  return Object.entries(table).flatMap(([k, v]) =>
    typeof v === 'object' && !Array.isArray(v) ? leafKeys(v, `${prefix}${k}.`) : [`${prefix}${k}`],
  );
}

function lookup(table: LocaleTable, key: string): unknown {
  return key.split('.').reduce<unknown>((node, part) => (node && typeof node === 'object' && !Array.isArray(node) ? (node as LocaleTable)[part] : undefined), table);
}

const sections = new Set(APP_LOCALES.flatMap((l) => Object.keys(localeTables[l])));
const files = sourceFiles(SRC);

/** Every string literal in the code whose first segment names a table section. */
const usedKeys = new Map<string, string>();
for (const file of files) {
  const text = readFileSync(file, 'utf8');
  for (const m of text.matchAll(/(['"`])([A-Za-z][\w-]*(?:\.[\w-]+)+)\1/g)) {
    const key = m[2];
    if (sections.has(key.split('.')[0]) && !usedKeys.has(key)) usedKeys.set(key, relative(SRC, file));
  }
}

describe('locale tables', () => {
  it('hold every key the code uses, in every language', () => {
    const missing = [...usedKeys].flatMap(([key, file]) =>
      APP_LOCALES.filter((l) => lookup(localeTables[l], key) === undefined).map((l) => `${l}: ${key} (${file})`),
    );
    expect(missing).toEqual([]);
  });

  it('hold no key that no code uses', () => {
    const used = [...usedKeys.keys()];
    const unused = APP_LOCALES.flatMap((l) =>
      leafKeys(localeTables[l])
        .filter((key) => !DYNAMIC_KEY_PREFIXES.some((p) => key.startsWith(p)))
        .filter((key) => !used.some((u) => key === u || key.startsWith(`${u}.`)))
        .map((key) => `${l}: ${key}`),
    );
    expect(unused).toEqual([]);
  });

  it('give each key in one area file only', () => {
    for (const locale of APP_LOCALES) {
      const seen = new Map<string, string>();
      const clashes: string[] = [];
      for (const name of readdirSync(join(LOCALES_DIR, locale)).filter((n) => n.endsWith('.json'))) {
        const table = JSON.parse(readFileSync(join(LOCALES_DIR, locale, name), 'utf8')) as LocaleTable;
        for (const key of leafKeys(table)) {
          const other = seen.get(key);
          if (other) clashes.push(`${locale}: ${key} in ${other} and ${name}`);
          seen.set(key, name);
        }
      }
      expect(clashes).toEqual([]);
    }
  });

  it('are never rendered as markup', () => {
    const offenders = files.filter((f) => /dangerouslySetInnerHTML|\.innerHTML\s*=|insertAdjacentHTML|\.outerHTML\s*=/.test(readFileSync(f, 'utf8')));
    expect(offenders.map((f) => relative(SRC, f))).toEqual([]);
  });
});
