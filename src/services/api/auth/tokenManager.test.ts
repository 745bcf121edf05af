import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useUserStore } from '../../../store/userStore';
import { refreshClient } from '../core/http';
import { createFakeTransport, envelope, fakeJwt, type FakeReply } from '../testing/fakeTransport';
import { RefreshSessionInvalidError } from './RefreshSessionInvalidError';
import {
  createStorageLock,
  createWebLock,
  STORAGE_LOCK_LEASE_MS,
  STORAGE_LOCK_SETTLE_MS,
  type CrossWindowLock,
  type LockManagerLike,
  type StorageLockDeps,
} from './crossWindowLock';
import { REFRESH_LOCK_NAME, TOKEN_STORAGE_KEYS, TokenManager } from './tokenManager';

const T0 = Date.UTC(2026, 9, 25, 8, 0, 0);
const MIN = 60_000;
const HOUR = 60 * MIN;
const expAt = (ms: number) => Math.floor(ms / 1000);

let replies: Array<FakeReply | (() => FakeReply)> = [];
let sent: ReturnType<typeof createFakeTransport>['sent'];
let manager: TokenManager;

function replyWith(...queue: Array<FakeReply | (() => FakeReply)>) {
  replies = queue;
}

const okTokens = (access: string, refresh?: string, expiresIn?: number): FakeReply => ({
  status: 200,
  body: envelope(0, 'ok', { access_token: access, refresh_token: refresh, expires_in: expiresIn }),
});

const refreshCalls = () => sent.filter((r) => r.url === '/auth/refresh').length;
const stored = () => Object.fromEntries(Object.entries(TOKEN_STORAGE_KEYS).map(([name, key]) => [name, localStorage.getItem(key)]));

/** A FIFO lock manager standing in for the browser's Web Locks. */
function fakeWebLocks(): LockManagerLike {
  const tails = new Map<string, Promise<unknown>>();
  return {
    request<T>(name: string, callback: () => Promise<T>): Promise<T> {
      const previous = tails.get(name) ?? Promise.resolve();
      const run = previous.then(callback, callback);
      tails.set(name, run.catch(() => undefined));
      return run;
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  localStorage.clear();
  useUserStore.getState().clearUserId();
  const transport = createFakeTransport(() => {
    const next = replies.shift();
    if (!next) return { status: 500, body: envelope(500, 'no reply queued') };
    return typeof next === 'function' ? next() : next;
  });
  sent = transport.sent;
  refreshClient.defaults.adapter = transport.adapter;
  // A browser with Web Locks; the storage-lock fallback has tests of its own below.
  manager = new TokenManager({ refreshLock: createWebLock(REFRESH_LOCK_NAME, fakeWebLocks()) });
});

afterEach(() => {
  manager.dispose();
  vi.useRealTimers();
});

describe('expiry and scheduling', () => {
  const cases = [
    {
      name: 'expires_in longer than the token exp: stored expiry follows expires_in, refresh follows exp',
      token: fakeJwt({ exp: expAt(T0 + 30 * MIN), sub: 'p1' }),
      expiresIn: 7200,
      storedExpiresAt: T0 + 2 * HOUR,
      refreshAt: 29 * MIN,
    },
    {
      name: 'token without payload and no lifetime: one hour',
      token: 'opaque-token',
      expiresIn: undefined,
      storedExpiresAt: T0 + HOUR,
      refreshAt: HOUR - MIN,
    },
    {
      name: 'token without exp: the given lifetime decides',
      token: fakeJwt({ sub: 'p1' }),
      expiresIn: 120,
      storedExpiresAt: T0 + 2 * MIN,
      refreshAt: MIN,
    },
    {
      name: 'a lifetime shorter than the margin: renewed halfway, not back to back',
      token: fakeJwt({ exp: expAt(T0 + 20_000) }),
      expiresIn: 20,
      storedExpiresAt: T0 + 20_000,
      refreshAt: 10_000,
    },
    {
      name: 'token exp only: the exp decides',
      token: fakeJwt({ exp: expAt(T0 + 10 * MIN) }),
      expiresIn: undefined,
      storedExpiresAt: T0 + 10 * MIN,
      refreshAt: 9 * MIN,
    },
  ];

  it.each(cases)('$name', async ({ token, expiresIn, storedExpiresAt, refreshAt }) => {
    manager.setTokens(token, 'r1', expiresIn);
    expect(stored()).toEqual({ accessToken: token, refreshToken: 'r1', expiresAt: String(storedExpiresAt) });
    replyWith(okTokens(fakeJwt({ exp: expAt(T0 + 5 * HOUR) }), 'r2'));
    await vi.advanceTimersByTimeAsync(refreshAt - 1);
    expect(refreshCalls()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshCalls()).toBe(1);
    expect(sent[0].headers.get('Authorization')).toBe('Bearer r1');
  });

  it('caps the timer delay for a far-away expiry', () => {
    const spy = vi.spyOn(globalThis, 'setTimeout');
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 100 * 24 * HOUR) }), 'r1');
    expect(spy).toHaveBeenLastCalledWith(expect.any(Function), 2_147_483_647);
  });

  it('schedules nothing without a refresh token; the session simply runs out', async () => {
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 2 * MIN) }), null);
    expect(manager.refreshTimer).toBeNull();
    expect(localStorage.getItem(TOKEN_STORAGE_KEYS.refreshToken)).toBeNull();
    expect(manager.hasValidSession()).toBe(true);
    await vi.advanceTimersByTimeAsync(2 * MIN);
    expect(manager.hasValidSession()).toBe(false);
    expect(refreshCalls()).toBe(0);
  });

  it('restores the user id from the access token', () => {
    manager.setTokens(fakeJwt({ exp: expAt(T0 + HOUR), user_id: 42 }), 'r1');
    expect(useUserStore.getState().userId).toBe('42');
  });
});

describe('refresh', () => {
  beforeEach(() => manager.setTokens(fakeJwt({ exp: expAt(T0 + HOUR), n: 1 }), 'r1', 3600));

  it('runs one refresh for simultaneous callers', async () => {
    const next = fakeJwt({ exp: expAt(T0 + 2 * HOUR), n: 2 });
    replyWith(okTokens(next, 'r2', 3600));
    const results = await Promise.all([manager.refreshAccessToken(), manager.refreshAccessToken()]);
    expect(results).toEqual([next, next]);
    expect(refreshCalls()).toBe(1);
    expect(sent[0].body).toEqual({});
  });

  it('keeps the old refresh token when the reply has none; accepts `token` for the access token', async () => {
    const next = fakeJwt({ exp: expAt(T0 + 2 * HOUR), n: 2 });
    replyWith({ status: 200, body: envelope(0, '', { token: next, expires_in: 3600 }) });
    await manager.refreshAccessToken();
    expect(manager.refreshToken).toBe('r1');
    expect(stored()).toMatchObject({ accessToken: next, refreshToken: 'r1', expiresAt: String(T0 + HOUR) });
  });

  it('waits 500, 1000 and 2000 ms between attempts after transient failures', async () => {
    const next = fakeJwt({ exp: expAt(T0 + 2 * HOUR), n: 2 });
    const unavailable: FakeReply = { status: 503, body: envelope(503, 'busy') };
    replyWith(unavailable, unavailable, unavailable, okTokens(next, 'r2'));
    const result = manager.refreshAccessToken();
    const callsAfter = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return refreshCalls();
    };
    expect(await callsAfter(0)).toBe(1);
    expect(await callsAfter(499)).toBe(1);
    expect(await callsAfter(1)).toBe(2);
    expect(await callsAfter(999)).toBe(2);
    expect(await callsAfter(1)).toBe(3);
    expect(await callsAfter(1999)).toBe(3);
    expect(await callsAfter(1)).toBe(4);
    await expect(result).resolves.toBe(next);
  });

  it('gives the fourth transient failure to the caller', async () => {
    const failed: FakeReply = { status: 200, body: envelope(500, 'upstream down') };
    replyWith(failed, failed, failed, failed);
    const result = manager.refreshAccessToken().catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(3500);
    const error = await result;
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(RefreshSessionInvalidError);
    expect(refreshCalls()).toBe(4);
  });

  const rejections: Array<{ name: string; reply: FakeReply }> = [
    { name: 'HTTP 401', reply: { status: 401, body: envelope(401, 'revoked') } },
    { name: 'HTTP 403', reply: { status: 403, body: envelope(403, 'revoked') } },
    { name: 'envelope code 401', reply: { status: 200, body: envelope(401, 'revoked') } },
    { name: 'envelope code 403', reply: { status: 200, body: envelope(403, '') } },
  ];
  it.each(rejections)('fails at once with RefreshSessionInvalidError on $name', async ({ reply }) => {
    replyWith(reply, okTokens('never'));
    await expect(manager.refreshAccessToken()).rejects.toBeInstanceOf(RefreshSessionInvalidError);
    expect(refreshCalls()).toBe(1);
  });

  it('a missing access token in the reply is a transient failure', async () => {
    const empty: FakeReply = { status: 200, body: envelope(0, 'ok', { refresh_token: 'r9' }) };
    replyWith(empty, okTokens(fakeJwt({ exp: expAt(T0 + 2 * HOUR) }), 'r2'));
    const result = manager.refreshAccessToken();
    await vi.advanceTimersByTimeAsync(500);
    await expect(result).resolves.toBeTypeOf('string');
    expect(refreshCalls()).toBe(2);
  });

  it('discards a refresh that returns after sign-out', async () => {
    let answer!: (reply: FakeReply) => void;
    const transport = createFakeTransport(() => new Promise<FakeReply>((resolve) => (answer = resolve)));
    refreshClient.defaults.adapter = transport.adapter;
    const result = manager.refreshAccessToken();
    await vi.advanceTimersByTimeAsync(0);
    manager.clear();
    answer(okTokens(fakeJwt({ exp: expAt(T0 + 2 * HOUR) }), 'r2'));
    await expect(result).resolves.toBeNull();
    expect(manager.getAccessToken()).toBeNull();
    expect(stored()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
  });

  it('fails without a refresh token anywhere', async () => {
    manager.clear();
    manager.setTokens(fakeJwt({ exp: expAt(T0 + HOUR) }), null);
    await expect(manager.refreshAccessToken()).rejects.toThrow('no refresh token');
    expect(refreshCalls()).toBe(0);
  });
});

describe('scheduled refresh failures', () => {
  it('retries every 30 s after transient failures, at most 8 times', async () => {
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 2 * MIN) }), 'r1');
    replies = [];
    // every call answers 500 (nothing queued): four attempts per run
    await vi.advanceTimersByTimeAsync(MIN + 3500);
    expect(refreshCalls()).toBe(4);
    for (let retry = 1; retry <= 8; retry += 1) {
      await vi.advanceTimersByTimeAsync(30_000 + 3500);
      expect(refreshCalls()).toBe(4 * (retry + 1));
    }
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(refreshCalls()).toBe(36);
    expect(manager.transientRetryCount).toBe(8);
  });

  it('ends the session and reports it when the scheduled refresh is rejected', async () => {
    const ended = vi.fn();
    manager.setSessionEndedHandler(ended);
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 2 * MIN), sub: 'p1' }), 'r1');
    replyWith({ status: 401, body: envelope(401, 'revoked') });
    await vi.advanceTimersByTimeAsync(MIN);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(manager.getAccessToken()).toBeNull();
    expect(stored()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
    expect(useUserStore.getState().userId).toBe('');
  });
});

describe('storage between windows and the bootstrap', () => {
  function storeSession(access: string, refresh: string | null, expiresAt: number | null) {
    localStorage.setItem(TOKEN_STORAGE_KEYS.accessToken, access);
    if (refresh) localStorage.setItem(TOKEN_STORAGE_KEYS.refreshToken, refresh);
    if (expiresAt !== null) localStorage.setItem(TOKEN_STORAGE_KEYS.expiresAt, String(expiresAt));
  }

  it('adopts a stored session at init and takes the token exp as the stored expiry', async () => {
    const token = fakeJwt({ exp: expAt(T0 + HOUR), uid: 'pilot-7' });
    storeSession(token, 'r1', T0 + 5 * HOUR);
    manager.init();
    await manager.whenSessionReady();
    expect(manager.hasValidSession()).toBe(true);
    expect(useUserStore.getState().userId).toBe('pilot-7');
    expect(localStorage.getItem(TOKEN_STORAGE_KEYS.expiresAt)).toBe(String(T0 + HOUR));
    expect(refreshCalls()).toBe(0);
  });

  it('renews a stored token that is about to expire before the session counts as ready', async () => {
    storeSession(fakeJwt({ exp: expAt(T0 + 30_000) }), 'r1', null);
    const next = fakeJwt({ exp: expAt(T0 + HOUR), n: 2 });
    replyWith(okTokens(next, 'r2', 3600));
    manager.init();
    await manager.whenSessionReady();
    expect(manager.getAccessToken()).toBe(next);
    expect(localStorage.getItem(TOKEN_STORAGE_KEYS.refreshToken)).toBe('r2');
  });

  const endings = [
    { name: 'no refresh token', refresh: null, reply: undefined },
    { name: 'a rejected refresh token', refresh: 'r1', reply: { status: 401, body: envelope(401, 'revoked') } as FakeReply },
  ];
  it.each(endings)('clears an expiring stored session with $name', async ({ refresh, reply }) => {
    storeSession(fakeJwt({ exp: expAt(T0 + 30_000) }), refresh, null);
    if (reply) replyWith(reply);
    manager.init();
    await manager.whenSessionReady();
    expect(manager.hasValidSession()).toBe(false);
    expect(stored()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
  });

  it('keeps an expiring session when the refresh fails only transiently', async () => {
    storeSession(fakeJwt({ exp: expAt(T0 + 30_000) }), 'r1', null);
    manager.init();
    await vi.advanceTimersByTimeAsync(3500);
    await manager.whenSessionReady();
    expect(manager.getAccessToken()).not.toBeNull();
  });

  it('leaves a token of unknown expiry untouched', async () => {
    storeSession('opaque', 'r1', null);
    manager.init();
    await manager.whenSessionReady();
    expect(manager.getAccessToken()).toBe('opaque');
    expect(manager.hasValidSession()).toBe(false);
    expect(refreshCalls()).toBe(0);
  });

  it('adopts a newer token another window stored when the page returns to the foreground', async () => {
    manager.init();
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 10 * MIN), n: 1 }), 'r1');
    const newer = fakeJwt({ exp: expAt(T0 + 2 * HOUR), n: 2 });
    storeSession(newer, 'r-other', T0 + 2 * HOUR);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(manager.getAccessToken()).toBe(newer);
    expect(manager.refreshToken).toBe('r-other');
    replyWith(okTokens(fakeJwt({ exp: expAt(T0 + 3 * HOUR) }), 'r3'));
    await vi.advanceTimersByTimeAsync(10 * MIN);
    expect(refreshCalls()).toBe(0);
    await vi.advanceTimersByTimeAsync(2 * HOUR - 11 * MIN);
    expect(refreshCalls()).toBe(1);
    expect(sent[0].headers.get('Authorization')).toBe('Bearer r-other');
  });

  it('follows a sign-out in another window instead of writing the session back', () => {
    const ended = vi.fn();
    manager.init();
    manager.setSessionEndedHandler(ended);
    manager.setTokens(fakeJwt({ exp: expAt(T0 + HOUR) }), 'r1');
    for (const key of Object.values(TOKEN_STORAGE_KEYS)) localStorage.removeItem(key);
    document.dispatchEvent(new Event('visibilitychange'));
    expect(manager.getAccessToken()).toBeNull();
    expect(stored()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
    expect(ended).toHaveBeenCalledTimes(1);
  });

  it('writes a session held in memory to storage that never had it', () => {
    let writable = false;
    const memory = new Map<string, string>();
    const late = new TokenManager({
      storage: {
        read: (k) => memory.get(k) ?? null,
        write: (k, v) => void memory.set(k, v),
        remove: (k) => void memory.delete(k),
        probe: () => writable,
      },
    });
    late.setTokens(fakeJwt({ exp: expAt(T0 + HOUR) }), 'r1');
    expect(memory.size).toBe(0);
    writable = true;
    late.storageWritable = null;
    late.hydrateFromStorage();
    expect(memory.get(TOKEN_STORAGE_KEYS.refreshToken)).toBe('r1');
    expect(late.getAccessToken()).not.toBeNull();
    late.dispose();
  });

  it('keeps its own newer token and writes it back over an older stored one', () => {
    const mine = fakeJwt({ exp: expAt(T0 + 2 * HOUR), n: 1 });
    manager.setTokens(mine, 'r1');
    storeSession(fakeJwt({ exp: expAt(T0 + HOUR), n: 0 }), 'r-old', T0 + HOUR);
    manager.hydrateFromStorage();
    expect(stored()).toEqual({ accessToken: mine, refreshToken: 'r1', expiresAt: String(T0 + 2 * HOUR) });
  });

  it('lives in memory only when storage is unusable', () => {
    const write = vi.fn();
    const memoryOnly = new TokenManager({
      storage: { read: () => null, write, remove: vi.fn(), probe: () => false },
    });
    memoryOnly.setTokens(fakeJwt({ exp: expAt(T0 + HOUR) }), 'r1');
    memoryOnly.hydrateFromStorage();
    expect(memoryOnly.hasValidSession()).toBe(true);
    expect(write).not.toHaveBeenCalled();
    memoryOnly.dispose();
  });
});

describe('two windows sharing one session', () => {
  /** Local storage as two windows see it: each change is announced to the others, as the storage event does. */
  function sharedStorageBus(): StorageLockDeps {
    const listeners = new Set<(key: string | null) => void>();
    const announce = (key: string) => listeners.forEach((listener) => listener(key));
    return {
      read: (key) => localStorage.getItem(key),
      write: (key, value) => {
        localStorage.setItem(key, value);
        announce(key);
      },
      remove: (key) => {
        localStorage.removeItem(key);
        announce(key);
      },
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    };
  }

  const locks: Array<{ name: string; lockPerWindow: () => () => CrossWindowLock }> = [
    {
      name: 'Web Locks',
      lockPerWindow: () => {
        const shared = fakeWebLocks();
        return () => createWebLock(REFRESH_LOCK_NAME, shared);
      },
    },
    {
      name: 'the storage-event fallback',
      lockPerWindow: () => {
        const bus = sharedStorageBus();
        return () => createStorageLock(REFRESH_LOCK_NAME, bus);
      },
    },
  ];

  let windows: TokenManager[] = [];
  afterEach(() => windows.forEach((w) => w.dispose()));

  function openWindows(lockFor: () => CrossWindowLock): [TokenManager, TokenManager] {
    windows = [new TokenManager({ refreshLock: lockFor() }), new TokenManager({ refreshLock: lockFor() })];
    return windows as [TokenManager, TokenManager];
  }

  it.each(locks)('renews once when both schedule the refresh for the same moment ($name)', async ({ lockPerWindow }) => {
    const [first, second] = openWindows(lockPerWindow());
    first.setTokens(fakeJwt({ exp: expAt(T0 + 30 * MIN), n: 1 }), 'r1');
    first.init();
    second.init();
    expect(second.getAccessToken()).toBe(first.getAccessToken());
    const next = fakeJwt({ exp: expAt(T0 + 90 * MIN), n: 2 });
    replyWith(okTokens(next, 'r2', 3600));

    // The renewal moment, and time for each window's claim on the storage lock to settle.
    await vi.advanceTimersByTimeAsync(29 * MIN + 2 * STORAGE_LOCK_SETTLE_MS);
    expect(refreshCalls()).toBe(1);
    expect(sent[0].headers.get('Authorization')).toBe('Bearer r1');
    expect([first.getAccessToken(), second.getAccessToken()]).toEqual([next, next]);
    expect([first.refreshToken, second.refreshToken]).toEqual(['r2', 'r2']);
    expect(localStorage.getItem(TOKEN_STORAGE_KEYS.refreshToken)).toBe('r2');
    expect(localStorage.getItem(REFRESH_LOCK_NAME)).toBeNull();
  });

  it.each(locks)('a 401 in one window while the other renews waits and takes the new token ($name)', async ({ lockPerWindow }) => {
    const [first, second] = openWindows(lockPerWindow());
    first.setTokens(fakeJwt({ exp: expAt(T0 + 30 * MIN), n: 1 }), 'r1');
    second.init();
    const next = fakeJwt({ exp: expAt(T0 + 90 * MIN), n: 2 });
    let answer: (reply: FakeReply) => void = () => undefined;
    const transport = createFakeTransport(
      () => new Promise<FakeReply>((resolve) => (answer = resolve)),
    );
    refreshClient.defaults.adapter = transport.adapter;

    const renewing = first.refreshAccessToken();
    const waiting = second.refreshAccessToken();
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_SETTLE_MS);
    expect(transport.sent).toHaveLength(1);
    answer(okTokens(next, 'r2', 3600));
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_SETTLE_MS);
    expect(await Promise.all([renewing, waiting])).toEqual([next, next]);
    expect(transport.sent).toHaveLength(1);
  });

  it('re-reads storage before renewing: a session another window already renewed is taken as it is', async () => {
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 30 * MIN), n: 1 }), 'r1');
    const newer = fakeJwt({ exp: expAt(T0 + 90 * MIN), n: 2 });
    localStorage.setItem(TOKEN_STORAGE_KEYS.accessToken, newer);
    localStorage.setItem(TOKEN_STORAGE_KEYS.refreshToken, 'r2');
    localStorage.setItem(TOKEN_STORAGE_KEYS.expiresAt, String(T0 + 90 * MIN));
    await expect(manager.refreshAccessToken()).resolves.toBe(newer);
    expect(refreshCalls()).toBe(0);
    expect(manager.refreshToken).toBe('r2');
  });

  it('renews with the stored refresh token when the stored session is as old as its own', async () => {
    manager.setTokens(fakeJwt({ exp: expAt(T0 + 30 * MIN), n: 1 }), 'r1');
    replyWith(okTokens(fakeJwt({ exp: expAt(T0 + 90 * MIN), n: 2 }), 'r2', 3600));
    await manager.refreshAccessToken();
    expect(refreshCalls()).toBe(1);
    expect(sent[0].headers.get('Authorization')).toBe('Bearer r1');
  });

  it('the storage lock of a window that closed while holding it is taken over when its lease ends', async () => {
    const bus = sharedStorageBus();
    const [first] = openWindows(() => createStorageLock(REFRESH_LOCK_NAME, bus));
    first.setTokens(fakeJwt({ exp: expAt(T0 + 30 * MIN), n: 1 }), 'r1');
    localStorage.setItem(REFRESH_LOCK_NAME, JSON.stringify({ owner: 'closed window', until: T0 + STORAGE_LOCK_LEASE_MS }));
    const next = fakeJwt({ exp: expAt(T0 + 90 * MIN), n: 2 });
    replyWith(okTokens(next, 'r2', 3600));
    const renewing = first.refreshAccessToken();
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_LEASE_MS - 1);
    expect(refreshCalls()).toBe(0);
    await vi.advanceTimersByTimeAsync(1 + STORAGE_LOCK_SETTLE_MS);
    await expect(renewing).resolves.toBe(next);
    expect(refreshCalls()).toBe(1);
  });

  it('the storage lock runs the task when storage cannot hold it, rather than waiting forever', async () => {
    const lock = createStorageLock(REFRESH_LOCK_NAME, {
      read: () => null,
      write: () => undefined,
      remove: () => undefined,
      subscribe: () => () => undefined,
    });
    const running = lock(async () => 'ran');
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_SETTLE_MS);
    await expect(running).resolves.toBe('ran');
  });

  it('a Web Lock hands out the result at once and is kept until the storage writes settled', async () => {
    const shared = fakeWebLocks();
    const [first, second] = [createWebLock('lock', shared), createWebLock('lock', shared)];
    const order: string[] = [];
    const done = first(async () => 'first result').then((result) => order.push(result));
    const next = second(async () => order.push('second task'));
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_SETTLE_MS - 1);
    expect(order).toEqual(['first result']);
    await vi.advanceTimersByTimeAsync(1);
    await Promise.all([done, next]);
    expect(order).toEqual(['first result', 'second task']);
  });

  it('of two windows claiming the storage lock at once, only the later writer goes ahead', async () => {
    // Storage that shows each window a write only after it has settled, as browsers do across windows.
    const settled = new Map<string, string>();
    const bus = sharedStorageBus();
    const delayed: StorageLockDeps = {
      ...bus,
      read: (key) => settled.get(key) ?? null,
      write: (key, value) => {
        setTimeout(() => settled.set(key, value), 5);
        bus.write(key, value);
      },
      remove: (key) => {
        settled.delete(key);
        bus.remove(key);
      },
    };
    const order: string[] = [];
    const task = (name: string) => async () => {
      order.push(`${name} in`);
      await Promise.resolve();
      order.push(`${name} out`);
    };
    const both = Promise.all([createStorageLock('lock', delayed)(task('a')), createStorageLock('lock', delayed)(task('b'))]);
    await vi.advanceTimersByTimeAsync(STORAGE_LOCK_LEASE_MS + 2 * STORAGE_LOCK_SETTLE_MS);
    await both;
    expect(order).toEqual(['b in', 'b out', 'a in', 'a out']);
  });
});
