import { documentLanguage, type AppLocale } from './locales';

let japaneseFont: Promise<unknown> | null = null;

/** Loads the bundled Japanese web font once per page; it is never unloaded. */
export function loadJapaneseFont(load: () => Promise<unknown> = () => import('../styles/fonts/notoSansJp.css')): Promise<unknown> {
  japaneseFont ??= load().catch((error: unknown) => {
    console.warn('[i18n] Japanese font failed to load', error);
    japaneseFont = null;
  });
  return japaneseFont;
}

export function applyLocaleToDocument(locale: AppLocale): void {
  if (typeof document === 'undefined') return;
  document.documentElement.lang = documentLanguage[locale];
  if (locale === 'ja-JP') void loadJapaneseFont();
}
