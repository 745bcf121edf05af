import axios, {
  AxiosError,
  AxiosHeaders,
  type AxiosInstance,
  type AxiosRequestConfig,
  type InternalAxiosRequestConfig,
} from 'axios';
import { i18n } from '../../../i18n';
import { RefreshSessionInvalidError } from '../auth/RefreshSessionInvalidError';
import type { ApiEnvelope } from './apiEnvelope';
import { ApiHttpError } from './ApiHttpError';
import { describeHttpFailure, statusMessage, type Translate } from './apiErrorMessage';
import { apiBaseUrl, betaApiKey, onlineTrafficBaseUrl } from './apiSettings';

const BACKEND_TIMEOUT_MS = 30_000;
const ONLINE_TRAFFIC_TIMEOUT_MS = 15_000;

/** Marks the one retry a request gets after its 401 led to a token refresh. */
interface RetryableConfig extends InternalAxiosRequestConfig {
  __retry401?: boolean;
  __withoutSession?: boolean;
}

export interface RequestOptions {
  signal?: AbortSignal;
  /** Overrides the 30 s time-out (assisted briefings use 60 s). */
  timeout?: number;
  /**
   * The call does not act on the session (sign-in): a 401 is its own answer,
   * mapped like any other failure, never a refresh or a session expiry.
   */
  withoutSession?: boolean;
}

type AccessTokenGetter = () => string | null;
/** Resolves with the new access token, or null when the session ended meanwhile. */
type TokenRefresher = () => Promise<string | null>;

let getAccessToken: AccessTokenGetter = () => null;
let refreshToken: TokenRefresher = () => Promise.reject(new RefreshSessionInvalidError('no session holder'));
let sessionExpiredHandler: (() => void) | null = null;
let lastRejectedToken: string | null = null;

const t: Translate = (key, params) => i18n.t(key, params);

export function setAccessTokenGetter(getter: AccessTokenGetter): void {
  getAccessToken = getter;
}

export function setTokenRefresher(refresher: TokenRefresher): void {
  refreshToken = refresher;
}

export function setSessionExpiredHandler(handler: (() => void) | null): void {
  sessionExpiredHandler = handler;
}

/** Forgets which token was last reported as rejected, so a later session can expire again. */
export function resetRejectedTokenMemory(): void {
  lastRejectedToken = null;
}

function applyClientKey(config: InternalAxiosRequestConfig): InternalAxiosRequestConfig {
  config.headers = AxiosHeaders.from(config.headers);
  config.headers.set('x-beta-api-key', betaApiKey);
  return config;
}

export const backendClient: AxiosInstance = axios.create({ baseURL: apiBaseUrl, timeout: BACKEND_TIMEOUT_MS });
/** Token refresh only: adds the client key, maps nothing. */
export const refreshClient: AxiosInstance = axios.create({ baseURL: apiBaseUrl, timeout: BACKEND_TIMEOUT_MS });
/** The online-traffic service: no key, no token, no mapping. */
export const onlineTrafficClient: AxiosInstance = axios.create({
  baseURL: onlineTrafficBaseUrl,
  timeout: ONLINE_TRAFFIC_TIMEOUT_MS,
});

refreshClient.interceptors.request.use(applyClientKey);

backendClient.interceptors.request.use((config) => {
  applyClientKey(config);
  const token = getAccessToken();
  if (token) config.headers.set('Authorization', `Bearer ${token}`);
  return config;
});

function bearerOf(config: InternalAxiosRequestConfig | undefined): string | null {
  const header = config?.headers ? AxiosHeaders.from(config.headers).get('Authorization') : undefined;
  if (typeof header !== 'string') return null;
  const match = /^bearer\s+(.+)$/i.exec(header.trim());
  return match ? match[1].trim() : null;
}

/**
 * Signs out when the server rejected the token we still hold. A 401 for a
 * token already replaced by a refresh is stale and ignored; a burst of 401s
 * for the same token reports it once.
 */
function checkRejectedToken(config: InternalAxiosRequestConfig | undefined): void {
  const rejected = bearerOf(config);
  if (!rejected || rejected !== getAccessToken() || rejected === lastRejectedToken) return;
  lastRejectedToken = rejected;
  sessionExpiredHandler?.();
}

function sessionExpiredError(body: unknown): ApiHttpError {
  return new ApiHttpError(statusMessage(401, t), { status: 401, code: 401, details: body });
}

async function handleUnauthorized(error: AxiosError): Promise<unknown> {
  const config = error.config as RetryableConfig | undefined;
  const body = error.response?.data;
  if (!config || config.__retry401) {
    checkRejectedToken(config);
    throw sessionExpiredError(body);
  }
  let newToken: string | null;
  try {
    newToken = await refreshToken();
  } catch (refreshError) {
    if (refreshError instanceof RefreshSessionInvalidError) checkRejectedToken(config);
    throw sessionExpiredError(body);
  }
  if (!newToken) throw sessionExpiredError(body);
  config.__retry401 = true;
  config.headers.set('Authorization', `Bearer ${newToken}`);
  return backendClient.request(config);
}

function mapFailure(error: unknown): Promise<unknown> {
  if (axios.isCancel(error)) return Promise.reject(error);
  if (!axios.isAxiosError(error)) {
    const message = error instanceof Error && error.message ? error.message : t('apiErrors.configError');
    return Promise.reject(new ApiHttpError(message, { details: error }));
  }
  const response = error.response;
  if (response) {
    const withoutSession = (error.config as RetryableConfig | undefined)?.__withoutSession === true;
    if (response.status === 401 && !withoutSession) return handleUnauthorized(error);
    const { message, code } = describeHttpFailure(response.status, response.data, error.config?.url ?? '', t);
    return Promise.reject(new ApiHttpError(message, { status: response.status, code, details: response.data }));
  }
  if (error.request) {
    return Promise.reject(new ApiHttpError(t('apiErrors.networkNoResponse'), { details: error.message }));
  }
  return Promise.reject(new ApiHttpError(error.message || t('apiErrors.configError'), { details: error.message }));
}

backendClient.interceptors.response.use(undefined, mapFailure);

function withOptions(options: RequestOptions | undefined): AxiosRequestConfig {
  const config: AxiosRequestConfig & { __withoutSession?: boolean } = {};
  if (options?.signal) config.signal = options.signal;
  if (options?.timeout !== undefined) config.timeout = options.timeout;
  if (options?.withoutSession) config.__withoutSession = true;
  return config;
}

/** GET base + path with the parameters in the query; resolves with the whole envelope. */
export async function apiGet<T = unknown>(
  path: string,
  params?: Record<string, unknown>,
  options?: RequestOptions,
): Promise<ApiEnvelope<T>> {
  const response = await backendClient.get<ApiEnvelope<T>>(path, { ...withOptions(options), params });
  return response.data;
}

/** POST a JSON body; resolves with the whole envelope. */
export async function apiPost<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<ApiEnvelope<T>> {
  const response = await backendClient.post<ApiEnvelope<T>>(path, body ?? {}, withOptions(options));
  return response.data;
}
