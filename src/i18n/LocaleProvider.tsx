import { useEffect, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { useAppLocaleStore } from '../store/appLocaleStore';
import { applyLocaleToDocument } from './applyLocale';
import { i18n } from './index';

/** Keeps the text library's language on the locale store's choice. */
export function LocaleProvider({ children }: { children: ReactNode }) {
  const locale = useAppLocaleStore((s) => s.locale);
  useEffect(() => {
    applyLocaleToDocument(locale);
    if (i18n.language !== locale) void i18n.changeLanguage(locale);
  }, [locale]);
  return <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
}
