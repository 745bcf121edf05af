/** The JSON body of every backend reply. */
export interface ApiEnvelope<T = unknown> {
  code: number;
  message: string;
  data: T;
}

/**
 * Whether a reply body has the envelope's shape: a non-array object with a
 * numeric `code`, a string `message` and a `data` member that is null or an
 * object (arrays included).
 */
export function isApiEnvelope(value: unknown): value is ApiEnvelope<object | null> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.code === 'number' &&
    typeof record.message === 'string' &&
    'data' in record &&
    typeof record.data === 'object'
  );
}
