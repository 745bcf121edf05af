import axios from 'axios';
import { useUserStore } from '../../../store/userStore';
import { isApiSuccess } from '../../../utils/auth/isApiSuccess';
import { jwtExpiryMs } from '../../../utils/auth/jwtPayload';
import { createEpochCache, type EpochCache } from '../../../utils/cache/createEpochCache';
import { isStorageUsable, readStorage, removeStorage, writeStorage } from '../../../utils/dom/safeStorage';
import type { ApiEnvelope } from '../core/apiEnvelope';
import { setAccessTokenGetter, setTokenRefresher } from '../core/http';
import { authRefresh, type AuthTokensReply } from '../services/auth';
import { createCrossWindowLock, type CrossWindowLock } from './crossWindowLock';
import { RefreshSessionInvalidError } from './RefreshSessionInvalidError';

export const TOKEN_STORAGE_KEYS = {
  accessToken: 'tarsel.auth.accessToken',
  refreshToken: 'tarsel.auth.refreshToken',
  expiresAt: 'tarsel.auth.expiresAt',
} as const;

/** Name of the lock that lets one window at a time renew the shared session. */
export const REFRESH_LOCK_NAME = 'tarsel.auth.refreshLock';

export const REFRESH_MARGIN_MS = 60_000;
export const REFRESH_BACKOFF_MS = [500, 1000, 2000] as const;
const REFRESH_ATTEMPTS = REFRESH_BACKOFF_MS.length + 1;
export const TRANSIENT_RETRY_DELAY_MS = 30_000;
export const MAX_TRANSIENT_RETRIES = 8;
export const MAX_TIMER_DELAY_MS = 2_147_483_647;
const DEFAULT_LIFETIME_MS = 3_600_000;

export interface TokenStorage {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
  probe(): boolean;
}

export interface TokenManagerDeps {
  storage: TokenStorage;
  refreshCall: (refreshToken: string) => Promise<ApiEnvelope<AuthTokensReply | null>>;
  restoreUserId: (accessToken: string) => void;
  clearUserId: () => void;
  /** Hooks the holder into the backend client (token getter and refresher). */
  attachToClient: (holder: TokenManager) => void;
  /** Held across windows for the whole renewal, so windows sharing the session never renew it twice. */
  refreshLock: CrossWindowLock;
}

const defaultDeps: TokenManagerDeps = {
  storage: { read: readStorage, write: writeStorage, remove: removeStorage, probe: isStorageUsable },
  refreshCall: authRefresh,
  restoreUserId: (token) => useUserStore.getState().restoreUserIdFromAccessToken(token),
  clearUserId: () => useUserStore.getState().clearUserId(),
  attachToClient: (holder) => {
    setAccessTokenGetter(() => holder.getAccessToken());
    setTokenRefresher(() => holder.refreshAccessToken());
  },
  refreshLock: createCrossWindowLock(REFRESH_LOCK_NAME),
};

function parseStoredExpiry(text: string | null): number | null {
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function transportStatus(error: unknown): number | undefined {
  return axios.isAxiosError(error) ? error.response?.status : undefined;
}

/**
 * When to renew a token with `remaining` ms to live: 60 s before it expires.
 * A token that has less than that left when it is scheduled (a lifetime
 * shorter than the margin) is renewed halfway through instead, so that short
 * lifetimes do not turn into back-to-back refreshes.
 */
export function refreshDelay(remaining: number): number {
  const delay = remaining > REFRESH_MARGIN_MS ? remaining - REFRESH_MARGIN_MS : remaining / 2;
  return Math.min(Math.max(0, Math.floor(delay)), MAX_TIMER_DELAY_MS);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The single holder of the pilot's session: the access and refresh tokens,
 * their persistence shared between windows, the scheduled renewal, and one
 * shared refresh for every caller that finds the token expired.
 */
export class TokenManager {
  accessToken: string | null = null;
  refreshToken: string | null = null;
  expiresAt: number | null = null;
  refreshTimer: ReturnType<typeof setTimeout> | null = null;
  refreshInFlight: Promise<string | null> | null = null;
  sessionReadyPromise: Promise<void> | null = null;
  storageWritable: boolean | null = null;
  readonly sessionEpoch: EpochCache = createEpochCache();
  transientRetryCount = 0;

  private readonly deps: TokenManagerDeps;
  private initialised = false;
  /** The held session has been written to storage (so its absence there means a sign-out). */
  private persistedSession = false;
  private sessionEndedHandler: (() => void) | null = null;
  private readonly onVisibilityChange = () => {
    if (document.visibilityState === 'visible') this.resumeInForeground();
  };

  constructor(deps: Partial<TokenManagerDeps> = {}) {
    this.deps = { ...defaultDeps, ...deps };
  }

  /** Reads the stored session, hooks into the backend client and starts the bootstrap. Runs once. */
  init(): void {
    if (this.initialised) return;
    this.initialised = true;
    this.hydrateFromStorage();
    this.deps.attachToClient(this);
    this.applyRefreshStrategy();
    if (typeof document !== 'undefined') document.addEventListener('visibilitychange', this.onVisibilityChange);
    this.sessionReadyPromise = this.bootstrapFromAccessToken(false).catch(() => undefined);
  }

  /** Stops listening and cancels the timer (tests and teardown). */
  dispose(): void {
    if (typeof document !== 'undefined') document.removeEventListener('visibilitychange', this.onVisibilityChange);
    this.cancelTimer();
    this.initialised = false;
  }

  /**
   * Called when a running session ends because it can no longer be renewed
   * (a rejected scheduled refresh, or an expired session found on return to
   * the foreground), so the application can go back to the sign-in screen.
   */
  setSessionEndedHandler(handler: (() => void) | null): void {
    this.sessionEndedHandler = handler;
  }

  whenSessionReady(): Promise<void> {
    return this.sessionReadyPromise ?? Promise.resolve();
  }

  getAccessToken(): string | null {
    return this.accessToken;
  }

  /** The access token's `exp`, else the stored expiry; null when neither is known. */
  effectiveExpiry(): number | null {
    return TokenManager.expiryOf(this.accessToken, this.expiresAt);
  }

  hasValidSession(): boolean {
    const expiry = this.effectiveExpiry();
    return this.accessToken !== null && expiry !== null && expiry > Date.now();
  }

  setTokens(accessToken: string, refreshToken: string | null, lifetimeSeconds?: number | null): void {
    this.accessToken = accessToken;
    this.refreshToken = refreshToken;
    this.transientRetryCount = 0;
    const now = Date.now();
    this.expiresAt =
      typeof lifetimeSeconds === 'number' && Number.isFinite(lifetimeSeconds)
        ? now + lifetimeSeconds * 1000
        : (jwtExpiryMs(accessToken) ?? now + DEFAULT_LIFETIME_MS);
    this.persist();
    this.deps.restoreUserId(accessToken);
    this.applyRefreshStrategy();
  }

  clear(): void {
    this.sessionEpoch.invalidate();
    this.persistedSession = false;
    this.accessToken = null;
    this.refreshToken = null;
    this.expiresAt = null;
    this.transientRetryCount = 0;
    if (this.isStorageWritable()) {
      for (const key of Object.values(TOKEN_STORAGE_KEYS)) this.deps.storage.remove(key);
    }
    this.deps.clearUserId();
    this.refreshInFlight = null;
    this.cancelTimer();
  }

  /** One refresh at a time: concurrent callers share the running one. Resolves null if the session ended meanwhile. */
  refreshAccessToken(): Promise<string | null> {
    if (this.refreshInFlight) return this.refreshInFlight;
    const running = this.runRefreshWithBackoff().finally(() => {
      if (this.refreshInFlight === running) this.refreshInFlight = null;
    });
    this.refreshInFlight = running;
    return running;
  }

  /** Reconciles memory with storage: the window that refreshed last wins. */
  hydrateFromStorage(): void {
    if (!this.isStorageWritable()) return;
    const { storage } = this.deps;
    const storedAccess = storage.read(TOKEN_STORAGE_KEYS.accessToken);
    if (!storedAccess) {
      if (!this.accessToken) this.deps.clearUserId();
      // Our tokens were stored and are gone: another window signed out. Follow it
      // rather than writing the session back.
      else if (this.persistedSession) this.endSession(true);
      else this.persist();
      return;
    }
    const storedExpiresAt = parseStoredExpiry(storage.read(TOKEN_STORAGE_KEYS.expiresAt));
    const storedExpiry = TokenManager.expiryOf(storedAccess, storedExpiresAt);
    const memoryExpiry = this.effectiveExpiry();
    if (this.accessToken && memoryExpiry !== null && (storedExpiry === null || memoryExpiry > storedExpiry)) {
      this.persist();
      return;
    }
    this.accessToken = storedAccess;
    this.persistedSession = true;
    this.refreshToken = storage.read(TOKEN_STORAGE_KEYS.refreshToken) || null;
    this.expiresAt = storedExpiresAt;
    this.deps.restoreUserId(storedAccess);
    const tokenExpiry = jwtExpiryMs(storedAccess);
    if (tokenExpiry !== null && tokenExpiry !== storedExpiresAt) {
      this.expiresAt = tokenExpiry;
      storage.write(TOKEN_STORAGE_KEYS.expiresAt, String(tokenExpiry));
    }
  }

  /** Keeps one timer pending: 60 s before the effective expiry, when there is something to renew. */
  applyRefreshStrategy(): void {
    this.cancelTimer();
    const expiry = this.effectiveExpiry();
    if (!this.accessToken || expiry === null || !this.refreshToken) return;
    this.refreshTimer = setTimeout(() => void this.runScheduledRefresh(), refreshDelay(expiry - Date.now()));
  }

  /** Renews a token that is about to expire; ends a session that cannot be renewed. */
  async bootstrapFromAccessToken(notifyOnEnd: boolean): Promise<void> {
    if (!this.accessToken || !this.expiresWithinMargin()) return;
    if (!this.refreshToken) {
      this.endSession(notifyOnEnd);
      return;
    }
    try {
      await this.refreshAccessToken();
    } catch (error) {
      if (error instanceof RefreshSessionInvalidError) this.endSession(notifyOnEnd);
    }
  }

  private resumeInForeground(): void {
    const hadSession = this.accessToken !== null;
    this.hydrateFromStorage();
    this.applyRefreshStrategy();
    void this.bootstrapFromAccessToken(hadSession).catch(() => undefined);
  }

  private async runScheduledRefresh(): Promise<void> {
    this.refreshTimer = null;
    try {
      await this.refreshAccessToken();
      this.transientRetryCount = 0;
    } catch (error) {
      if (error instanceof RefreshSessionInvalidError) {
        this.endSession(true);
        return;
      }
      if (
        this.accessToken &&
        this.refreshToken &&
        this.refreshTimer === null &&
        this.transientRetryCount < MAX_TRANSIENT_RETRIES
      ) {
        this.transientRetryCount += 1;
        this.refreshTimer = setTimeout(() => void this.runScheduledRefresh(), TRANSIENT_RETRY_DELAY_MS);
      }
    }
  }

  private async runRefreshWithBackoff(): Promise<string | null> {
    const epoch = this.sessionEpoch.current();
    const tokenToReplace = this.accessToken;
    return this.deps.refreshLock(async () => {
      if (!this.sessionEpoch.isCurrent(epoch)) return null;
      // Another window may have renewed the shared session while this one
      // waited for the lock: its tokens are in storage, and the refresh
      // token this window holds has already been used.
      this.hydrateFromStorage();
      if (!this.sessionEpoch.isCurrent(epoch)) return null;
      if (this.accessToken && this.accessToken !== tokenToReplace && !this.expiresWithinMargin()) {
        this.applyRefreshStrategy();
        return this.accessToken;
      }
      if (!this.refreshToken) throw new RefreshSessionInvalidError('no refresh token');
      return this.refreshWithBackoff(epoch);
    });
  }

  private async refreshWithBackoff(epoch: number): Promise<string | null> {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await this.attemptRefresh(epoch);
      } catch (error) {
        if (!this.sessionEpoch.isCurrent(epoch)) return null;
        const status = transportStatus(error);
        if (error instanceof RefreshSessionInvalidError) throw error;
        if (status === 401 || status === 403) throw new RefreshSessionInvalidError();
        if (attempt >= REFRESH_ATTEMPTS) throw error;
        await sleep(REFRESH_BACKOFF_MS[attempt - 1]);
        if (!this.sessionEpoch.isCurrent(epoch)) return null;
      }
    }
  }

  private expiresWithinMargin(): boolean {
    const expiry = this.effectiveExpiry();
    return expiry !== null && Date.now() + REFRESH_MARGIN_MS >= expiry;
  }

  private async attemptRefresh(epoch: number): Promise<string | null> {
    const usedRefreshToken = this.refreshToken;
    if (!usedRefreshToken) throw new RefreshSessionInvalidError('no refresh token');
    const envelope = await this.deps.refreshCall(usedRefreshToken);
    if (!this.sessionEpoch.isCurrent(epoch)) return null;
    if (!isApiSuccess(envelope)) {
      if (envelope?.code === 401 || envelope?.code === 403) {
        throw new RefreshSessionInvalidError(envelope.message || 'refresh rejected');
      }
      throw new Error('refresh failed');
    }
    const data = envelope.data;
    const accessToken = data?.access_token || data?.token;
    if (!accessToken) throw new Error('refresh response missing access token');
    this.setTokens(accessToken, data?.refresh_token || usedRefreshToken, data?.expires_in);
    return accessToken;
  }

  private endSession(notify: boolean): void {
    this.clear();
    if (notify) this.sessionEndedHandler?.();
  }

  private persist(): void {
    if (!this.isStorageWritable()) return;
    this.persistedSession = this.accessToken !== null;
    const { storage } = this.deps;
    if (this.accessToken) storage.write(TOKEN_STORAGE_KEYS.accessToken, this.accessToken);
    else storage.remove(TOKEN_STORAGE_KEYS.accessToken);
    if (this.refreshToken) storage.write(TOKEN_STORAGE_KEYS.refreshToken, this.refreshToken);
    else storage.remove(TOKEN_STORAGE_KEYS.refreshToken);
    if (this.expiresAt !== null) storage.write(TOKEN_STORAGE_KEYS.expiresAt, String(this.expiresAt));
    else storage.remove(TOKEN_STORAGE_KEYS.expiresAt);
  }

  private isStorageWritable(): boolean {
    if (this.storageWritable === null) this.storageWritable = this.deps.storage.probe();
    return this.storageWritable;
  }

  private cancelTimer(): void {
    if (this.refreshTimer !== null) clearTimeout(this.refreshTimer);
    this.refreshTimer = null;
  }

  private static expiryOf(token: string | null, storedExpiresAt: number | null): number | null {
    if (!token) return null;
    return jwtExpiryMs(token) ?? (storedExpiresAt !== null && Number.isFinite(storedExpiresAt) ? storedExpiresAt : null);
  }
}

export const tokenManager = new TokenManager();
