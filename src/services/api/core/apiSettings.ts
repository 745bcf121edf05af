import { serviceAddresses } from '../../../configs/app/serviceAddresses';
import { resolveZiverAveReApiBaseUrl } from './resolveZiverAveReApiBaseUrl';

const env = import.meta.env as Record<string, string | boolean | undefined>;

function flag(name: string): boolean | undefined {
  const value = env[name];
  if (value === undefined || value === '') return undefined;
  return value === true || value === 'true' || value === '1';
}

/** Shipped builds always talk to the production address; a dev server may use the local one. */
const forceOnlineApi = flag('VITE_FORCE_ONLINE_API') ?? !import.meta.env.DEV;

export const apiBaseUrl = resolveZiverAveReApiBaseUrl({
  dev: Boolean(import.meta.env.DEV),
  forceOnlineApi,
  productionBaseUrl: serviceAddresses.backendBase,
  localDevBaseUrl: serviceAddresses.backendBaseDev,
});

/** The client key sent as `x-beta-api-key`; a build setting read from `.keys/beta-api-key` by the build. */
export const betaApiKey = String(env.VITE_BETA_API_KEY ?? '');

export const onlineTrafficBaseUrl = serviceAddresses.onlineTrafficBase;
