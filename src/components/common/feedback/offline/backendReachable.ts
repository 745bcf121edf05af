import { apiBaseUrl } from '../../../../services/api/core/apiSettings';

export const BACKEND_PROBE_TIMEOUT_MS = 5000;

/**
 * Whether the backend answers at all (any HTTP status counts). The browser's
 * offline flag is false on machines whose only network is loopback, where the
 * local service still works.
 */
export async function isBackendReachable(address = apiBaseUrl, timeoutMs = BACKEND_PROBE_TIMEOUT_MS): Promise<boolean> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    await fetch(address, { mode: 'no-cors', cache: 'no-store', signal: controller.signal });
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}
