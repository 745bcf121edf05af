import type { TFunction } from 'i18next';
import { i18n } from './index';
import { DEFAULT_LOCALE, isAppLocale, type AppLocale } from './locales';

/** The given language, else the interface's current one, else the default. */
export function textLanguage(language?: string): AppLocale {
  if (isAppLocale(language)) return language;
  return isAppLocale(i18n.language) ? i18n.language : DEFAULT_LOCALE;
}

/** A translator bound to one language, for texts built outside the views. */
export function fixedT(language?: string): TFunction {
  return i18n.getFixedT(textLanguage(language));
}
