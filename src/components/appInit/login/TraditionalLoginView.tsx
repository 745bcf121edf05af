import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { signInWithPassword, type SignInFailure } from '../../../services/api/auth/signIn';
import { openRegisterPopup } from '../../../utils/auth/openRegisterPopup';

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

interface LoginFieldProps {
  label: string;
  name: string;
  type: 'text' | 'password';
  autoComplete: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  disabled: boolean;
}

function LoginField({ label, onChange, ...input }: LoginFieldProps) {
  return (
    <label className="ts-signin__field">
      <span>{label}</span>
      <input {...input} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

export interface SignInFormProps {
  /** Called once the session is stored; the screen then fades out. */
  onSignedIn: () => void;
}

/** User name and password sign-in. */
export function TraditionalLoginView({ onSignedIn }: SignInFormProps) {
  const { t } = useTranslation();
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<SignInFailure | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    if (!username.trim() || !password) {
      setFailure({ ok: false, messageKey: 'login.missingCredentials' });
      return;
    }
    setBusy(true);
    setFailure(null);
    await nextFrame();
    const result = await signInWithPassword(username, password);
    if (!mounted.current) return;
    if (result.ok) {
      onSignedIn();
      return;
    }
    setFailure(result);
    setBusy(false);
  }

  const errorText = failure ? ('messageKey' in failure ? t(failure.messageKey, failure.values) : failure.message) : '';

  return (
    <form className="ts-signin__form" onSubmit={submit} noValidate aria-busy={busy}>
      <LoginField
        label={t('login.username')}
        name="username"
        type="text"
        autoComplete="username"
        placeholder={t('login.usernamePlaceholder')}
        value={username}
        onChange={setUsername}
        disabled={busy}
      />
      <LoginField
        label={t('login.password')}
        name="password"
        type="password"
        autoComplete="current-password"
        placeholder={t('login.passwordPlaceholder')}
        value={password}
        onChange={setPassword}
        disabled={busy}
      />
      <p className="ts-signin__error" role="alert" aria-live="assertive">
        {errorText}
      </p>
      <button type="submit" className="ts-signin__submit" disabled={busy}>
        {busy ? (
          <>
            <span className="ts-signin__spinner" aria-hidden="true" />
            {t('login.submitting')}
          </>
        ) : (
          t('login.submit')
        )}
      </button>
      <button type="button" className="ts-signin__register" onClick={() => void openRegisterPopup()}>
        {t('login.register')}
      </button>
    </form>
  );
}
