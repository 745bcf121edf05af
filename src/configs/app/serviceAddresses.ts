/**
 * Addresses of the club's services, fixed at build time. Every default points
 * at the local service so a build works offline; override with VITE_* settings.
 */

import { LOCAL_SERVICE } from './localService';

const env = import.meta.env as Record<string, string | undefined>;

function setting(name: string, fallback: string): string {
  const value = env[name]?.trim();
  return value ? value.replace(/\/+$/, '') : fallback;
}

/**
 * In a browser the page comes from the service itself, which also answers
 * its API; inside the desktop host (app origin) it is the local service.
 */
const SERVING_SERVICE =
  typeof location !== 'undefined' && /^https?:$/.test(location.protocol) && !import.meta.env.DEV
    ? location.origin
    : LOCAL_SERVICE;

export const serviceAddresses = {
  /** The service's own pages (registration) are served at its root. */
  serviceRoot: setting('VITE_SERVICE_ROOT', SERVING_SERVICE),
  /** Backend API base for production builds. */
  backendBase: setting('VITE_BACKEND_BASE', `${SERVING_SERVICE}/vireo-api`),
  /** Backend API base for local development (`vite` dev server). */
  backendBaseDev: setting('VITE_BACKEND_BASE_DEV', `${LOCAL_SERVICE}/vireo-api`),
  /** Online-traffic service root (serves /Map/...). */
  onlineTrafficBase: setting('VITE_ONLINE_TRAFFIC_BASE', SERVING_SERVICE),
  /** Public navigation-data files (sector outlines and their version). */
  publicNavdataBase: setting('VITE_PUBLIC_NAVDATA_BASE', `${SERVING_SERVICE}/efb/public-navdata`),
  /** The online network's web map; a pilot's page is `?track=CALLSIGN`. */
  onlineMapBase: setting('VITE_ONLINE_MAP_BASE', `${SERVING_SERVICE}/online-map`),
  /** Address the start-up network probe requests (no-CORS, answer unread). */
  reachabilityProbe: setting('VITE_REACHABILITY_PROBE', `${SERVING_SERVICE}/`),
} as const;

