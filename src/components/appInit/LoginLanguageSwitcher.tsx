import { useTranslation } from 'react-i18next';
import { APP_LOCALES, isAppLocale, LOCALE_NAME_KEYS } from '../../i18n/locales';
import { useAppLocaleStore } from '../../store/appLocaleStore';

/** Language choice on the sign-in screen, before any settings are reachable. */
export function LoginLanguageSwitcher() {
  const { t } = useTranslation();
  const locale = useAppLocaleStore((s) => s.locale);
  const setLocale = useAppLocaleStore((s) => s.setLocale);

  // The visible label folds away on narrow screens; the select keeps its name.
  return (
    <aside aria-label={t('settings.language.title')}>
      <label className="ts-login-language ts-gaussian-bg">
        <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
          <circle cx="12" cy="12" r="9" fill="none" stroke="currentColor" strokeWidth="1.6" />
          <path d="M3 12h18M12 3c2.6 2.6 3.8 5.6 3.8 9s-1.2 6.4-3.8 9c-2.6-2.6-3.8-5.6-3.8-9S9.4 5.6 12 3z" fill="none" stroke="currentColor" strokeWidth="1.6" />
        </svg>
        <span className="ts-login-language__label">{t('settings.language.title')}</span>
        <select aria-label={t('settings.language.title')} value={locale} onChange={(e) => isAppLocale(e.target.value) && setLocale(e.target.value)}>
          {APP_LOCALES.map((l) => (
            <option key={l} value={l}>
              {t(LOCALE_NAME_KEYS[l])}
            </option>
          ))}
        </select>
      </label>
    </aside>
  );
}
