/** The service a build talks to when no VITE_* address setting names another. */
export const LOCAL_SERVICE = 'http://127.0.0.1:6590';

/** The build settings that name service addresses the shipped page connects to. */
export const SERVICE_ADDRESS_SETTINGS = [
  'VITE_SERVICE_ROOT',
  'VITE_BACKEND_BASE',
  'VITE_ONLINE_TRAFFIC_BASE',
  'VITE_REACHABILITY_PROBE',
] as const;
