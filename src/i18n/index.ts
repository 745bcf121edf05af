// Texts live in src/i18n/locales/<locale>/<area>.json for zh-CN, en-US and ja-JP.
// To add texts, create or extend your own area file (e.g. locales/en-US/airports.json
// with {"airports": {...}}) in all three locales; all area files of a locale are
// deep-merged into one namespace, so keys are full dotted paths ("airports.title").
// i18n.test.ts fails when a key used in src/ is missing from a table or a table key is unused.
import i18next, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { initialLocale, type AppLocale } from './locales';
import { localeTables } from './tables';

/** Japanese falls back to English before Chinese; everything else to Chinese. */
export const fallbackChains = {
  'ja-JP': ['en-US', 'zh-CN'],
  default: ['zh-CN'],
};

export function createI18n(resources: Record<AppLocale, object> = localeTables, lng: AppLocale = initialLocale): I18n {
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init({
    lng,
    resources: Object.fromEntries(Object.entries(resources).map(([l, table]) => [l, { translation: table }])),
    fallbackLng: fallbackChains,
    load: 'currentOnly',
    ns: ['translation'],
    defaultNS: 'translation',
    initAsync: false,
    // React renders every text as text, never as markup, so values need no escaping here.
    interpolation: { escapeValue: false },
    returnNull: false,
    react: { useSuspense: false },
  });
  return instance;
}

export const i18n = createI18n();
