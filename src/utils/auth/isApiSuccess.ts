import type { ApiEnvelope } from '../../services/api/core/apiEnvelope';

/** A backend reply succeeded when its envelope code is 0 or 200. */
export function isApiSuccess(envelope: Pick<ApiEnvelope<unknown>, 'code'> | null | undefined): boolean {
  return envelope != null && (envelope.code === 0 || envelope.code === 200);
}
