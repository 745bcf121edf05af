import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiPost, refreshClient } from '../core/http';

/** The body of POST /auth/login/pre-auth (built by `buildPreAuthLogin`). */
export interface PreAuthLoginRequest {
  username: string;
  'key-pair-id': string;
  key: string;
  offset: string;
  certificate: string;
  sign: string;
}

export interface AuthTokensReply {
  access_token?: string;
  /** Older replies name the access token `token`. */
  token?: string;
  refresh_token?: string;
  /** Lifetime of the access token in seconds. */
  expires_in?: number;
}

export interface LoginReply extends AuthTokensReply {
  user?: { id?: string | number; [key: string]: unknown } | null;
  user_id?: string | number;
}

export interface OidcStartReply {
  authorization_url?: string;
}

/** Envelope code of a sign-in refused because the device clock is too far from the service's. */
export const LOGIN_CLOCK_SKEW_CODE = 4011;

export function authLoginPreAuth(request: PreAuthLoginRequest): Promise<ApiEnvelope<LoginReply | null>> {
  return apiPost<LoginReply | null>('/auth/login/pre-auth', request, { withoutSession: true });
}

/**
 * Renews the access token. Goes through the refresh client, so failures are
 * the transport's own errors and no 401 handling loops back into a refresh.
 */
export async function authRefresh(refreshToken: string): Promise<ApiEnvelope<AuthTokensReply | null>> {
  const response = await refreshClient.post<ApiEnvelope<AuthTokensReply | null>>(
    '/auth/refresh',
    {},
    { headers: { Authorization: `Bearer ${refreshToken}` } },
  );
  return response.data;
}

export function authOidcStart(): Promise<ApiEnvelope<OidcStartReply | null>> {
  return apiPost<OidcStartReply | null>('/auth/oidc/start', {}, { withoutSession: true });
}

export function authOidcCallback(code: string, state: string): Promise<ApiEnvelope<AuthTokensReply | null>> {
  return apiPost<AuthTokensReply | null>('/auth/oidc/callback', { code, state }, { withoutSession: true });
}
