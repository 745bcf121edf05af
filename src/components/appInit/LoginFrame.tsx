import { useTranslation } from 'react-i18next';
import { appVersionConfig } from '../../configs/app/appVersionConfig';
import { APP_LOCALES, isAppLocale, type AppLocale } from '../../i18n/locales';
import { useAppLocaleStore } from '../../store/appLocaleStore';

const localeNameKeys: Record<AppLocale, string> = {
  'zh-CN': 'settings.language.zhCN',
  'en-US': 'settings.language.enUS',
  'ja-JP': 'settings.language.jaJP',
};

/** The sign-in screen around the credentials form. */
export function LoginFrame() {
  const { t } = useTranslation();
  const locale = useAppLocaleStore((s) => s.locale);
  const setLocale = useAppLocaleStore((s) => s.setLocale);

  return (
    <main className="ts-login" data-testid="login-view">
      <div className="ts-login__backdrop" aria-hidden="true" />
      <section className="ts-login__card ts-gaussian-bg">
        <header className="ts-login__brand">
          <img src="/logo.png" alt="" width={72} height={72} />
          <h1>{appVersionConfig.productName}</h1>
          <p className="ts-login__subtitle">{t('login.frame.subtitle')}</p>
        </header>
        <div className="ts-login__form" id="ts-login-form-slot" />
        <footer className="ts-login__footer">
          <label className="ts-login__language">
            <span>{t('login.frame.languageLabel')}</span>
            <select value={locale} onChange={(e) => isAppLocale(e.target.value) && setLocale(e.target.value)}>
              {APP_LOCALES.map((l) => (
                <option key={l} value={l}>
                  {t(localeNameKeys[l])}
                </option>
              ))}
            </select>
          </label>
          <span className="ts-login__version">
            {appVersionConfig.productSubtitle} v{appVersionConfig.version}
          </span>
        </footer>
      </section>
    </main>
  );
}
