/** The one error a failed backend call rejects with (cancellation aside). */
export class ApiHttpError extends Error {
  override readonly name = 'ApiHttpError';
  /** HTTP status; absent when no response arrived. */
  readonly status: number | undefined;
  /** Envelope code when the error body was an envelope, else the HTTP status. */
  readonly code: number | undefined;
  /** The raw error body, or the transport's message when nothing came back. */
  readonly details: unknown;

  constructor(message: string, init: { status?: number; code?: number; details?: unknown } = {}) {
    super(message);
    this.status = init.status;
    this.code = init.code;
    this.details = init.details;
  }
}

export function isApiHttpError(value: unknown): value is ApiHttpError {
  return value instanceof ApiHttpError;
}
