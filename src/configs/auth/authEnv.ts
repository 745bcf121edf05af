import { serviceAddresses } from '../app/serviceAddresses';

/**
 * Sign-in build settings. The single-sign-on variant stays off unless a
 * build sets VITE_AUTH_SSO=true. Site addresses are deployment settings.
 */
const env = import.meta.env as Record<string, string | boolean | undefined>;

function text(name: string, fallback: string): string {
  const value = env[name];
  return typeof value === 'string' && value.trim() ? value.trim().replace(/\/+$/, '') : fallback;
}

/** Without a configured site, registration is the page of the service this build talks to. */
const SERVICE_ROOT = serviceAddresses.serviceRoot;

export const authEnv = {
  ssoEnabled: env.VITE_AUTH_SSO === 'true' || env.VITE_AUTH_SSO === true,
  /** The club's pilot site (registration page). */
  pilotSiteBase: text('VITE_PILOT_SITE_BASE', SERVICE_ROOT),
  /** The club's identity site, used for registration in single-sign-on builds. */
  identitySiteBase: text('VITE_IDENTITY_SITE_BASE', SERVICE_ROOT),
} as const;
