import { useTranslation } from 'react-i18next';
import { appVersionConfig } from '../../configs/app/appVersionConfig';

/** The sign-in screen around the credentials form. */
export function LoginFrame() {
  const { t } = useTranslation();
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
          <span className="ts-login__version">
            {appVersionConfig.productSubtitle} v{appVersionConfig.version}
          </span>
        </footer>
      </section>
    </main>
  );
}
