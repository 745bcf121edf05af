import { create } from 'zustand';
import { applyLocaleToDocument } from '../i18n/applyLocale';
import { initialLocale, isAppLocale, LOCALE_STORAGE_KEY, type AppLocale } from '../i18n/locales';
import { writeStorage } from '../utils/dom/safeStorage';

export interface AppLocaleState {
  locale: AppLocale;
  setLocale: (locale: AppLocale) => void;
}

export const useAppLocaleStore = create<AppLocaleState>()((set) => ({
  locale: initialLocale,
  setLocale: (locale) => {
    if (!isAppLocale(locale)) return;
    set({ locale });
    applyLocaleToDocument(locale);
    writeStorage(LOCALE_STORAGE_KEY, locale);
  },
}));
