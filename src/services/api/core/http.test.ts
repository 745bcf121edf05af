import axios from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { TokenManager } from '../auth/tokenManager';
import { createFakeTransport, envelope, fakeJwt, type FakeHandler } from '../testing/fakeTransport';
import { ApiHttpError } from './ApiHttpError';
import {
  apiGet,
  apiPost,
  backendClient,
  refreshClient,
  resetRejectedTokenMemory,
  setSessionExpiredHandler,
} from './http';

function useTransport(handler: FakeHandler) {
  const transport = createFakeTransport(handler);
  backendClient.defaults.adapter = transport.adapter;
  refreshClient.defaults.adapter = transport.adapter;
  return transport.sent;
}

async function rejection(promise: Promise<unknown>): Promise<ApiHttpError> {
  const error = await promise.then(
    () => {
      throw new Error('expected the call to fail');
    },
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiHttpError);
  return error as ApiHttpError;
}

const inOneHour = () => Math.floor(Date.now() / 1000) + 3600;

beforeEach(async () => {
  localStorage.clear();
  resetRejectedTokenMemory();
  setSessionExpiredHandler(null);
  await i18n.changeLanguage('en-US');
});

describe('backend client: failure mapping', () => {
  const cases: Array<{ name: string; path: string; status: number; body: unknown; message: string; code?: number }> = [
    { name: '400/400 naming a route shows the backend text', path: '/dispatch/route/parse', status: 400, body: envelope(400, 'Route string has an unknown airway'), message: 'Route string has an unknown airway', code: 400 },
    { name: '400/400 word match ignores case', path: '/user/pinboard', status: 400, body: envelope(400, 'PINBOARD is full'), message: 'PINBOARD is full', code: 400 },
    { name: '400/400 without the words shows the generic text', path: '/search/text', status: 400, body: envelope(400, 'keyword too short'), message: 'Request validation failed', code: 400 },
    { name: '400/400 from the OFP calculation always shows the backend text', path: '/dispatch/ofp/calculate', status: 400, body: envelope(400, 'Zero fuel weight exceeds limit'), message: 'Zero fuel weight exceeds limit', code: 400 },
    { name: '400 with another envelope code shows the backend text', path: '/search/text', status: 400, body: envelope(1001, 'keyword too short'), message: 'keyword too short', code: 1001 },
    { name: '404 with an envelope message shows it', path: '/info/airport/icao/ZZZZ', status: 404, body: envelope(404, 'Airport ZZZZ not found'), message: 'Airport ZZZZ not found', code: 404 },
    { name: '404 with an empty envelope message uses the status text', path: '/x', status: 404, body: envelope(404, ''), message: 'The requested resource was not found', code: 404 },
    { name: '404 with an HTML body cannot be parsed', path: '/x', status: 404, body: '<html><body>Not Found</body></html>', message: 'Request failed (404); the error response could not be parsed', code: 404 },
    { name: 'envelope without data is not an envelope', path: '/x', status: 500, body: { code: 500, message: 'boom' }, message: 'Request failed (500); the error response could not be parsed', code: 500 },
    { name: 'envelope sent as JSON text is parsed', path: '/x', status: 403, body: JSON.stringify(envelope(403, '')), message: 'You do not have permission to perform this action', code: 403 },
    { name: 'unlisted status without message', path: '/x', status: 418, body: envelope(418, ''), message: 'Request failed (418)', code: 418 },
    { name: '503 with a backend message shows it', path: '/x', status: 503, body: envelope(503, 'Maintenance until 02:00Z'), message: 'Maintenance until 02:00Z', code: 503 },
  ];

  it.each(cases)('$name', async ({ path, status, body, message, code }) => {
    useTransport(() => ({ status, body }));
    const error = await rejection(apiGet(path));
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
    expect(error.code).toBe(code);
    expect(error.details).toEqual(typeof body === 'string' && body.startsWith('{') ? JSON.parse(body) : body);
  });

  it('resolves a 200 reply with a failing code and leaves the decision to the caller', async () => {
    useTransport(() => ({ status: 200, body: envelope(500, 'upstream failed') }));
    await expect(apiGet('/weather/metar', { ids: 'ZSPD' })).resolves.toEqual(envelope(500, 'upstream failed'));
  });

  it('reports a request without response as a network error with the transport message', async () => {
    useTransport(() => 'no-response');
    const error = await rejection(apiGet('/info/airac'));
    expect(error.message).toBe('Network error: no response from the service');
    expect(error.status).toBeUndefined();
    expect(error.details).toBe('Network Error');
  });

  it('passes a cancellation through untouched', async () => {
    useTransport(() => new Promise(() => undefined));
    const controller = new AbortController();
    const call = apiGet('/search/text', { keyword: 'ZS' }, { signal: controller.signal });
    controller.abort();
    const error: unknown = await call.catch((e: unknown) => e);
    expect(axios.isCancel(error)).toBe(true);
    expect(error).not.toBeInstanceOf(ApiHttpError);
  });

  it('produces messages in the current language', async () => {
    await i18n.changeLanguage('zh-CN');
    useTransport(() => ({ status: 429, body: envelope(429, '') }));
    expect((await rejection(apiGet('/x'))).message).toBe('请求过于频繁，请稍后再试');
  });
});

describe('backend client: request step', () => {
  it('sends the client key always and the bearer token only while one is held', async () => {
    const sent = useTransport(() => ({ status: 200, body: envelope(0) }));
    const manager = new TokenManager();
    manager.init();
    await apiPost('/user/history/add', { item_type: 'airport', item_id: 7 });
    const access = fakeJwt({ exp: inOneHour(), sub: 'p1' });
    manager.setTokens(access, 'refresh-1', 3600);
    await apiGet('/user/history');
    expect(sent[0].headers.get('x-beta-api-key')).toBeTypeOf('string');
    expect(sent[0].headers.has('Authorization')).toBe(false);
    expect(sent[0].body).toEqual({ item_type: 'airport', item_id: 7 });
    expect(sent[1].headers.get('Authorization')).toBe(`Bearer ${access}`);
    expect(sent[1].fullUrl).not.toContain(access);
    manager.dispose();
  });

  it('honours a per-request time-out', async () => {
    const sent = useTransport(() => ({ status: 200, body: envelope(0) }));
    await apiPost('/ai-suggestion', {}, { timeout: 60_000 });
    await apiGet('/info/airac');
    expect(sent.map((r) => r.timeout)).toEqual([60_000, 30_000]);
  });
});

describe('backend client: expired session', () => {
  let manager: TokenManager;
  const oldToken = fakeJwt({ exp: inOneHour(), sub: 'p1', n: 1 });
  const newToken = fakeJwt({ exp: inOneHour() + 60, sub: 'p1', n: 2 });

  beforeEach(() => {
    manager = new TokenManager();
    manager.init();
    manager.setTokens(oldToken, 'refresh-old', 3600);
  });
  afterEach(() => manager.dispose());

  it('shares one refresh among three parallel 401s and retries each once with the new token', async () => {
    const sent = useTransport((request) => {
      if (request.url === '/auth/refresh') {
        return { status: 200, body: envelope(0, 'ok', { access_token: newToken, refresh_token: 'refresh-new', expires_in: 3600 }) };
      }
      const bearer = request.headers.get('Authorization');
      return bearer === `Bearer ${newToken}`
        ? { status: 200, body: envelope(0, 'ok', { path: request.url }) }
        : { status: 401, body: envelope(401, 'token expired') };
    });
    const replies = await Promise.all(['/a', '/b', '/c'].map((path) => apiGet<{ path: string }>(path)));
    expect(replies.map((r) => r.data.path)).toEqual(['/a', '/b', '/c']);
    const refreshes = sent.filter((r) => r.url === '/auth/refresh');
    expect(refreshes).toHaveLength(1);
    expect(refreshes[0].headers.get('Authorization')).toBe('Bearer refresh-old');
    expect(refreshes[0].headers.has('x-beta-api-key')).toBe(true);
    expect(sent.filter((r) => r.url !== '/auth/refresh')).toHaveLength(6);
    expect(manager.getAccessToken()).toBe(newToken);
  });

  it('signs out once when the refresh token is rejected, however many requests failed', async () => {
    const expired = vi.fn();
    setSessionExpiredHandler(expired);
    useTransport((request) =>
      request.url === '/auth/refresh' ? { status: 401, body: envelope(401, 'refresh token revoked') } : { status: 401, body: envelope(401, 'expired') },
    );
    const errors = await Promise.all(['/a', '/b', '/c'].map((path) => rejection(apiGet(path))));
    for (const error of errors) {
      expect(error.message).toBe('Your session has expired; please sign in again');
      expect(error.status).toBe(401);
      expect(error.code).toBe(401);
    }
    expect(expired).toHaveBeenCalledTimes(1);
  });

  it('does not sign out for a 401 that carried an older token than the one now held', async () => {
    const expired = vi.fn();
    setSessionExpiredHandler(expired);
    let releaseStale!: () => void;
    let staleSent!: () => void;
    const staleGate = new Promise<void>((resolve) => (releaseStale = resolve));
    const staleInFlight = new Promise<void>((resolve) => (staleSent = resolve));
    useTransport(async (request) => {
      if (request.url === '/auth/refresh') return { status: 401, body: envelope(401, 'rejected') };
      if (request.url === '/stale') {
        staleSent();
        await staleGate;
      }
      return { status: 401, body: envelope(401, 'expired') };
    });
    const stale = apiGet('/stale');
    await staleInFlight;
    manager.setTokens(newToken, 'refresh-new', 3600);
    releaseStale();
    await rejection(stale);
    expect(expired).not.toHaveBeenCalled();
  });

  it('reports a retried request that still gets 401 and does not retry again', async () => {
    const expired = vi.fn();
    setSessionExpiredHandler(expired);
    const sent = useTransport((request) =>
      request.url === '/auth/refresh'
        ? { status: 200, body: envelope(0, '', { access_token: newToken, expires_in: 3600 }) }
        : { status: 401, body: envelope(401, 'forbidden for this pilot') },
    );
    const error = await rejection(apiGet('/user/pinboard'));
    expect(error.details).toEqual(envelope(401, 'forbidden for this pilot'));
    expect(sent.filter((r) => r.url === '/user/pinboard')).toHaveLength(2);
    expect(expired).toHaveBeenCalledTimes(1);
  });

  it('after the memory is reset, a new session that expires is reported again', async () => {
    const expired = vi.fn();
    setSessionExpiredHandler(expired);
    useTransport((request) =>
      request.url === '/auth/refresh' ? { status: 403, body: envelope(403, 'no') } : { status: 401, body: envelope(401, '') },
    );
    await rejection(apiGet('/a'));
    manager.clear();
    resetRejectedTokenMemory();
    manager.setTokens(oldToken, 'refresh-again', 3600);
    await rejection(apiGet('/a'));
    expect(expired).toHaveBeenCalledTimes(2);
  });
});
