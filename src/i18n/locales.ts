import { readStorage } from '../utils/dom/safeStorage';

export const APP_LOCALES = ['zh-CN', 'en-US', 'ja-JP'] as const;
export type AppLocale = (typeof APP_LOCALES)[number];
export const DEFAULT_LOCALE: AppLocale = 'zh-CN';
export const LOCALE_STORAGE_KEY = 'app:locale:v1';

export function isAppLocale(value: unknown): value is AppLocale {
  return typeof value === 'string' && (APP_LOCALES as readonly string[]).includes(value);
}

/** The key of each locale's own name ("简体中文", "English", "日本語"). */
export const LOCALE_NAME_KEYS: Record<AppLocale, string> = {
  'zh-CN': 'settings.language.zhCN',
  'en-US': 'settings.language.enUS',
  'ja-JP': 'settings.language.jaJP',
};

/** A stored choice wins; otherwise the browser's language decides. */
export function detectLocale(stored: string | null, browserLanguage: string | undefined): AppLocale {
  if (isAppLocale(stored)) return stored;
  const lang = (browserLanguage ?? '').toLowerCase();
  if (lang.startsWith('zh')) return 'zh-CN';
  if (lang.startsWith('ja')) return 'ja-JP';
  return 'en-US';
}

function detectInitialLocale(): AppLocale {
  if (typeof window === 'undefined') return DEFAULT_LOCALE;
  return detectLocale(readStorage(LOCALE_STORAGE_KEY), window.navigator?.language);
}

/** Decided once per page load; shared by the locale store and the text library. */
export const initialLocale: AppLocale = detectInitialLocale();

/** The page's `lang` attribute for each locale. */
export const documentLanguage: Record<AppLocale, string> = { 'zh-CN': 'zh-CN', 'en-US': 'en', 'ja-JP': 'ja' };
