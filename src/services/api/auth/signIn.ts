import { useUserStore } from '../../../store/userStore';
import { buildPreAuthLogin, type PreAuthLoginDeps } from '../../../utils/auth/preAuthLogin';
import { isApiSuccess } from '../../../utils/auth/isApiSuccess';
import { isApiHttpError } from '../core/ApiHttpError';
import type { ApiEnvelope } from '../core/apiEnvelope';
import { authLoginPreAuth, LOGIN_CLOCK_SKEW_CODE, type AuthTokensReply, type LoginReply } from '../services/auth';
import { tokenManager } from './tokenManager';

/** A failed sign-in: a text key of the `login` area (with its values), or a message to show as it is. */
export type SignInFailure =
  | { ok: false; messageKey: string; values?: Record<string, number> }
  | { ok: false; message: string };
export type SignInResult = { ok: true } | SignInFailure;

function tokensFrom(data: AuthTokensReply | null | undefined) {
  const accessToken = data?.access_token || data?.token || '';
  const refreshToken = data?.refresh_token || '';
  return accessToken && refreshToken ? { accessToken, refreshToken, expiresIn: data?.expires_in } : null;
}

/** The wait a throttled sign-in names in its envelope (`data.retry_after`, seconds). */
function throttledFailure(body: unknown): SignInFailure {
  const data = (body as { data?: { retry_after?: unknown } } | null | undefined)?.data;
  const seconds = typeof data?.retry_after === 'number' && data.retry_after > 0 ? Math.ceil(data.retry_after) : 1;
  return { ok: false, messageKey: 'login.tooManyAttempts', values: { seconds } };
}

/** Takes the tokens of a successful sign-in reply and starts the session. */
export function adoptSignInReply(envelope: ApiEnvelope<LoginReply | null>): SignInResult {
  if (!isApiSuccess(envelope)) {
    if (envelope?.code === LOGIN_CLOCK_SKEW_CODE) return { ok: false, messageKey: 'login.clockSkew' };
    if (envelope?.code === 401) return { ok: false, messageKey: 'login.incorrectCredentials' };
    if (envelope?.code === 429) return throttledFailure(envelope);
    return envelope?.message ? { ok: false, message: envelope.message } : { ok: false, messageKey: 'login.failed' };
  }
  const tokens = tokensFrom(envelope.data);
  if (!tokens) return { ok: false, messageKey: 'login.badResponse' };
  tokenManager.setTokens(tokens.accessToken, tokens.refreshToken, tokens.expiresIn);
  const userId = envelope.data?.user?.id ?? envelope.data?.user_id;
  if (userId !== undefined && userId !== null) useUserStore.getState().setUserId(userId);
  return { ok: true };
}

/** What a rejected sign-in call shows; the error is logged without its request. */
export function signInFailureFromError(error: unknown, logTag: string): SignInFailure {
  const status = isApiHttpError(error) ? error.status : undefined;
  const code = isApiHttpError(error) ? error.code : undefined;
  const message = error instanceof Error ? error.message : '';
  console.error(`${logTag} failed:`, { name: error instanceof Error ? error.name : typeof error, status, code, message });
  if (code === LOGIN_CLOCK_SKEW_CODE) return { ok: false, messageKey: 'login.clockSkew' };
  if (status === 401 || code === 401) return { ok: false, messageKey: 'login.incorrectCredentials' };
  if (status === 429 || code === 429) return throttledFailure(isApiHttpError(error) ? error.details : undefined);
  return message ? { ok: false, message } : { ok: false, messageKey: 'login.networkError' };
}

/** Signs in with user name and password (both already checked non-blank). */
export async function signInWithPassword(
  username: string,
  password: string,
  deps?: PreAuthLoginDeps,
): Promise<SignInResult> {
  try {
    const request = await buildPreAuthLogin(username, password, deps);
    return adoptSignInReply(await authLoginPreAuth(request));
  } catch (error) {
    return signInFailureFromError(error, '[TraditionalLoginView] loginPreAuth');
  }
}
