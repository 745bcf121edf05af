import {
  AxiosError,
  AxiosHeaders,
  CanceledError,
  type AxiosAdapter,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from 'axios';

/** A request as it left the client, with the JSON body parsed back. */
export interface SentRequest {
  method: string;
  url: string;
  params: Record<string, unknown> | undefined;
  body: unknown;
  headers: AxiosHeaders;
  timeout: number | undefined;
  fullUrl: string;
}

export type FakeReply = { status: number; body?: unknown } | 'no-response';
export type FakeHandler = (request: SentRequest) => FakeReply | Promise<FakeReply>;

/**
 * An HTTP transport for unit tests: hands each request to `handler` and turns
 * its answer into what the real transport would give (a response, an HTTP
 * error, a request without response, or a cancellation).
 */
export function createFakeTransport(handler: FakeHandler) {
  const sent: SentRequest[] = [];
  const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
    const headers = AxiosHeaders.from(config.headers);
    const request: SentRequest = {
      method: (config.method ?? 'get').toUpperCase(),
      url: config.url ?? '',
      params: config.params as Record<string, unknown> | undefined,
      body: typeof config.data === 'string' ? (JSON.parse(config.data) as unknown) : config.data,
      headers,
      timeout: config.timeout,
      fullUrl: `${config.baseURL ?? ''}${config.url ?? ''}`,
    };
    sent.push(request);
    const signal = config.signal as AbortSignal | undefined;
    if (signal?.aborted) throw new CanceledError(undefined, undefined, config);
    const reply = await Promise.race([
      Promise.resolve(handler(request)),
      new Promise<never>((_, reject) =>
        signal?.addEventListener('abort', () => reject(new CanceledError(undefined, undefined, config))),
      ),
    ]);
    if (reply === 'no-response') {
      throw new AxiosError('Network Error', AxiosError.ERR_NETWORK, config, {});
    }
    const response: AxiosResponse = {
      data: reply.body,
      status: reply.status,
      statusText: String(reply.status),
      headers: {},
      config,
      request: {},
    };
    if (reply.status >= 200 && reply.status < 300) return response;
    throw new AxiosError(
      `Request failed with status code ${reply.status}`,
      reply.status >= 500 ? AxiosError.ERR_BAD_RESPONSE : AxiosError.ERR_BAD_REQUEST,
      config,
      {},
      response,
    );
  };
  return { adapter, sent };
}

export const envelope = (code: number, message = '', data: unknown = null) => ({ code, message, data });

/** An unsigned token whose payload carries the given claims (the client never verifies signatures). */
export function fakeJwt(claims: Record<string, unknown>): string {
  const encode = (value: unknown) =>
    btoa(JSON.stringify(value)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `${encode({ alg: 'HS256', typ: 'JWT' })}.${encode(claims)}.signature`;
}
