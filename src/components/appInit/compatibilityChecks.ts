import { serviceAddresses } from '../../configs/app/serviceAddresses';

export type CompatibilityCheckId = 'browser' | 'webgl2' | 'features' | 'wasm' | 'network' | 'unknown';

export interface CompatibilityResult {
  id: CompatibilityCheckId;
  ok: boolean;
  critical: boolean;
  labelKey: string;
  detailKey?: string;
  detailValues?: Record<string, string>;
}

const labelKeys: Record<CompatibilityCheckId, string> = {
  browser: 'compatibility.check.browser',
  webgl2: 'compatibility.check.webgl2',
  features: 'compatibility.check.features',
  wasm: 'compatibility.check.wasm',
  network: 'compatibility.check.network',
  unknown: 'compatibility.check.unknown',
};

const EMPTY_WASM_MODULE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
export const NETWORK_PROBE_TIMEOUT_MS = 5000;

const pass = (id: CompatibilityCheckId, critical: boolean): CompatibilityResult => ({ id, ok: true, critical, labelKey: labelKeys[id] });
const fail = (id: CompatibilityCheckId, detailKey: string, detailValues?: Record<string, string>): CompatibilityResult => ({
  id,
  ok: false,
  critical: true,
  labelKey: labelKeys[id],
  detailKey,
  detailValues,
});

export function checkBrowser(): CompatibilityResult {
  const mode = (document as Document & { documentMode?: number }).documentMode;
  return mode === 11 ? fail('browser', 'compatibility.detail.ie11') : pass('browser', true);
}

export function checkWebgl2(): CompatibilityResult {
  try {
    const canvas = document.createElement('canvas');
    const gl = canvas.getContext('webgl2');
    if (!gl) return fail('webgl2', 'compatibility.detail.webgl2Unsupported');
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return pass('webgl2', true);
  } catch {
    return fail('webgl2', 'compatibility.detail.webgl2Error');
  }
}

export function checkFeatures(scope: Record<string, unknown> = globalThis as unknown as Record<string, unknown>): CompatibilityResult {
  const missing = ['Promise', 'fetch', 'Intl'].filter((name) => typeof scope[name] === 'undefined');
  return missing.length ? fail('features', 'compatibility.detail.featuresMissing', { missing: missing.join(', ') }) : pass('features', true);
}

export async function checkWasm(): Promise<CompatibilityResult> {
  if (typeof WebAssembly === 'undefined') return fail('wasm', 'compatibility.detail.wasmUnsupported');
  try {
    await WebAssembly.instantiate(EMPTY_WASM_MODULE);
    return pass('wasm', true);
  } catch {
    return fail('wasm', 'compatibility.detail.wasmCompile');
  }
}

/** Never blocks the application: an unreachable probe only adds a note. */
export async function checkNetwork(address = serviceAddresses.reachabilityProbe): Promise<CompatibilityResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), NETWORK_PROBE_TIMEOUT_MS);
  try {
    await fetch(address, { mode: 'no-cors', cache: 'no-store', signal: controller.signal });
    return pass('network', false);
  } catch {
    return { ...pass('network', false), detailKey: 'compatibility.detail.networkTimeout' };
  } finally {
    clearTimeout(timer);
  }
}

export type CompatibilityCheck = () => CompatibilityResult | Promise<CompatibilityResult>;

export const defaultChecks: readonly CompatibilityCheck[] = [checkBrowser, checkWebgl2, checkFeatures, checkWasm, () => checkNetwork()];

/** Runs every check in parallel; a check that throws counts as a failed, non-critical unknown check. */
export async function runCompatibilityChecks(checks: readonly CompatibilityCheck[] = defaultChecks): Promise<CompatibilityResult[]> {
  const settled = await Promise.allSettled(checks.map(async (check) => check()));
  return settled.map((outcome) =>
    outcome.status === 'fulfilled'
      ? outcome.value
      : { id: 'unknown', ok: false, critical: false, labelKey: labelKeys.unknown, detailKey: 'compatibility.detail.checkError' },
  );
}

export function hasCriticalFailure(results: readonly CompatibilityResult[]): boolean {
  return results.some((r) => !r.ok && r.critical);
}
