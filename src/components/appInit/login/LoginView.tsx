import { useCallback, useEffect, useState } from 'react';
import { authEnv } from '../../../configs/auth/authEnv';
import { loginScreenConfig } from '../../../configs/auth/loginScreen';
import { useAppInitStore } from '../../../store/appInitStore';
import { LoginBackdrop } from './LoginBackdrop';
import { OidcLoginView } from './OidcLoginView';
import { TraditionalLoginView } from './TraditionalLoginView';
import './login.css';

/** The sign-in screen: it fades out after a successful sign-in and then opens the application. */
export function LoginView() {
  const completeLogin = useAppInitStore((s) => s.completeLogin);
  const [leaving, setLeaving] = useState(false);
  const onSignedIn = useCallback(() => setLeaving(true), []);

  useEffect(() => {
    if (!leaving) return;
    const timer = setTimeout(completeLogin, loginScreenConfig.exitFadeMs);
    return () => clearTimeout(timer);
  }, [leaving, completeLogin]);

  return (
    <main
      className="ts-signin"
      data-testid="login-view"
      data-leaving={leaving ? 'true' : undefined}
      style={{ transitionDuration: `${loginScreenConfig.exitFadeMs}ms` }}
    >
      <LoginBackdrop />
      <div className="ts-signin__veil" aria-hidden="true" />
      <section className="ts-signin__card">
        <img
          className="ts-signin__logo"
          src="/logo.png"
          alt=""
          width={loginScreenConfig.logoSizePx}
          height={loginScreenConfig.logoSizePx}
        />
        {authEnv.ssoEnabled ? <OidcLoginView onSignedIn={onSignedIn} /> : <TraditionalLoginView onSignedIn={onSignedIn} />}
      </section>
    </main>
  );
}
