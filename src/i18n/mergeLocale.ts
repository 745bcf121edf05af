export type LocaleTable = { [key: string]: string | string[] | LocaleTable };

function isPlainObject(value: unknown): value is LocaleTable {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Deep-merges `extension` over `base`: objects merge, anything else replaces. */
export function mergeLocale(base: LocaleTable, extension: LocaleTable): LocaleTable {
  const out: LocaleTable = { ...base };
  for (const [key, value] of Object.entries(extension)) {
    const current = out[key];
    out[key] = isPlainObject(current) && isPlainObject(value) ? mergeLocale(current, value) : value;
  }
  return out;
}
