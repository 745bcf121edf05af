import { mergeLocale, type LocaleTable } from './mergeLocale';
import { APP_LOCALES, type AppLocale } from './locales';

const areaFiles = import.meta.glob<LocaleTable>('./locales/*/*.json', { eager: true, import: 'default' });

/** Every area file of each locale, deep-merged in file-name order. */
export function buildLocaleTables(files: Record<string, LocaleTable> = areaFiles): Record<AppLocale, LocaleTable> {
  const tables = Object.fromEntries(APP_LOCALES.map((l) => [l, {} as LocaleTable])) as Record<AppLocale, LocaleTable>;
  for (const path of Object.keys(files).sort()) {
    const match = /\/locales\/([^/]+)\/[^/]+\.json$/.exec(path);
    const locale = match?.[1];
    if (!locale || !(locale in tables)) continue;
    tables[locale as AppLocale] = mergeLocale(tables[locale as AppLocale], files[path]);
  }
  return tables;
}

export const localeTables = buildLocaleTables();
