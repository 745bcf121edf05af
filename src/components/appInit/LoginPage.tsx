import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { adoptSessionUser, clearSessionUser, hasValidSession, whenSessionReady } from '../../boot/sessionGate';
import { useAppInitStore } from '../../store/appInitStore';
import { LoginView } from './login';
import './appInit.css';

/** A return from the single-sign-on provider carries both `code` and `state`. */
export function isSsoReturn(search: string): boolean {
  const params = new URLSearchParams(search);
  return params.has('code') && params.has('state');
}

/**
 * The sign-in gate: waits for the session check, then either goes straight
 * to the application or shows the sign-in view.
 */
export function LoginPage() {
  const { t } = useTranslation();
  const completeLogin = useAppInitStore((s) => s.completeLogin);
  const [showSignIn, setShowSignIn] = useState(() => typeof window !== 'undefined' && isSsoReturn(window.location.search));

  useEffect(() => {
    if (showSignIn) return;
    let active = true;
    void whenSessionReady().then(() => {
      if (!active) return;
      if (hasValidSession()) {
        adoptSessionUser();
        completeLogin();
      } else {
        clearSessionUser();
        setShowSignIn(true);
      }
    });
    return () => {
      active = false;
    };
  }, [showSignIn, completeLogin]);

  if (showSignIn) return <LoginView />;
  return (
    <div className="ts-login-wait" role="status" aria-live="polite">
      <span className="ts-spinner" aria-hidden="true" />
      <span className="ts-visually-hidden">{t('common.loading')}</span>
    </div>
  );
}
