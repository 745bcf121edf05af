import { isApiEnvelope } from './apiEnvelope';

export type Translate = (key: string, params?: Record<string, unknown>) => string;

const STATUS_KEYS: Record<number, string> = {
  400: 'apiErrors.status400',
  401: 'apiErrors.status401',
  403: 'apiErrors.status403',
  404: 'apiErrors.status404',
  429: 'apiErrors.status429',
  500: 'apiErrors.status500',
  501: 'apiErrors.status501',
  502: 'apiErrors.status502',
};

/** Validation failures whose backend text is meant for the pilot. */
const USER_FACING_400_WORDS = /simbrief|route|flight|history|favorite|pinboard/i;
const OFP_CALCULATE_PATH = '/dispatch/ofp/calculate';

export function statusMessage(status: number, t: Translate): string {
  const key = STATUS_KEYS[status];
  return key ? t(key) : t('apiErrors.requestFailed', { status });
}

/** Error bodies may arrive as text; JSON text is parsed, anything else counts as no body. */
export function parseErrorBody(body: unknown): unknown {
  if (typeof body !== 'string') return body;
  try {
    return JSON.parse(body) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * The message and code shown for an HTTP error reply. The backend's own text
 * wins except for generic validation failures (400/400), where it is shown
 * only for the OFP calculation or when it concerns one of the pilot's own
 * records.
 */
export function describeHttpFailure(
  status: number,
  rawBody: unknown,
  requestPath: string,
  t: Translate,
): { message: string; code: number } {
  const body = parseErrorBody(rawBody);
  if (!isApiEnvelope(body)) {
    return { message: t('apiErrors.unparseableResponse', { status }), code: status };
  }
  const fallback = statusMessage(status, t);
  const backendText = body.message.trim() === '' ? '' : body.message;
  if (!backendText) return { message: fallback, code: body.code };
  if (status === 400 && body.code === 400) {
    const shown = requestPath.includes(OFP_CALCULATE_PATH) || USER_FACING_400_WORDS.test(backendText);
    return { message: shown ? backendText : fallback, code: body.code };
  }
  return { message: backendText, code: body.code };
}
