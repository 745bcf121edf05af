import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isApiHttpError } from '../../../services/api/core/ApiHttpError';
import { isApiSuccess } from '../../../utils/auth/isApiSuccess';
import { tokenManager } from '../../../services/api/auth/tokenManager';
import { authOidcCallback, authOidcStart } from '../../../services/api/services/auth';
import type { SignInFormProps } from './TraditionalLoginView';

/** Removes the provider's query from the address without reloading. */
function dropQuery(): void {
  window.history.replaceState(window.history.state, '', window.location.origin + window.location.pathname);
}

/** Single sign-on through the club's identity site (present behind its build switch). */
export function OidcLoginView({ onSignedIn }: SignInFormProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [errorKey, setErrorKey] = useState<string | null>(null);
  const handledReturn = useRef(false);

  useEffect(() => {
    if (handledReturn.current) return;
    const query = new URLSearchParams(window.location.search);
    const code = query.get('code');
    const state = query.get('state');
    const providerError = query.get('error');
    if (!providerError && !(code && state)) return;
    handledReturn.current = true;
    dropQuery();
    if (providerError || !code || !state) {
      setErrorKey('login.oidcFailed');
      return;
    }
    setBusy(true);
    authOidcCallback(code, state)
      .then((envelope) => {
        const data = envelope?.data;
        const accessToken = data?.access_token || data?.token;
        if (!isApiSuccess(envelope) || !accessToken || !data?.refresh_token) throw new Error('single sign-on return rejected');
        tokenManager.setTokens(accessToken, data.refresh_token, data.expires_in);
        onSignedIn();
      })
      .catch(() => {
        setErrorKey('login.oidcFailed');
        setBusy(false);
      });
  }, [onSignedIn]);

  async function start() {
    setBusy(true);
    setErrorKey(null);
    try {
      const envelope = await authOidcStart();
      const url = envelope?.data?.authorization_url;
      if (isApiSuccess(envelope) && url) {
        window.location.assign(url);
        return;
      }
      setErrorKey('login.oidcStartFailed');
    } catch (error) {
      const answered = isApiHttpError(error) && error.status !== undefined;
      setErrorKey(answered ? 'login.oidcStartFailed' : 'login.networkError');
    }
    setBusy(false);
  }

  return (
    <div className="ts-signin__form">
      <p className="ts-signin__error" role="alert" aria-live="assertive">
        {errorKey ? t(errorKey) : ''}
      </p>
      <button type="button" className="ts-signin__submit" disabled={busy} onClick={() => void start()}>
        {busy ? <span className="ts-signin__spinner" aria-hidden="true" /> : null}
        {t('login.oidc')}
      </button>
    </div>
  );
}
