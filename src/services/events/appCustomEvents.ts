/**
 * Page-wide events between parts of the interface that do not import each
 * other. Each event is dispatched on the page's global object as a
 * CustomEvent whose `detail` carries the value below.
 */

export interface MapContextSearchDetail {
  lat: number;
  lon: number;
  radiusNm: number;
}

export type ScrollDirection = 'up' | 'down';

export interface FloatingPanelScrollDirectionDetail {
  panelId: string;
  direction: ScrollDirection;
}

/** Event name → detail value. Items, sectors and pilots are owned by their areas. */
export interface AppEventDetails {
  'ts-map-context-search': MapContextSearchDetail;
  'ts-map-context-search-dismiss': undefined;
  'ts-map-open-search-item': unknown;
  'ts-floatingpanel-scroll-direction': FloatingPanelScrollDirectionDetail;
  'ts-mobile-nav-state-change': undefined;
  'ts-atc-sector-click': unknown;
  'ts-open-pilot-popup': unknown;
}

export type AppEventName = keyof AppEventDetails;

export const APP_EVENT_NAMES: readonly AppEventName[] = [
  'ts-map-context-search',
  'ts-map-context-search-dismiss',
  'ts-map-open-search-item',
  'ts-floatingpanel-scroll-direction',
  'ts-mobile-nav-state-change',
  'ts-atc-sector-click',
  'ts-open-pilot-popup',
];

export function dispatchAppEvent<K extends AppEventName>(
  name: K,
  ...detail: AppEventDetails[K] extends undefined ? [] : [AppEventDetails[K]]
): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent(name, { detail: detail[0] }));
}

/** Subscribes to one event by name; returns the unsubscribe function. */
export function subscribeAppEvent<K extends AppEventName>(
  name: K,
  listener: (detail: AppEventDetails[K]) => void,
): () => void {
  if (typeof window === 'undefined') return () => {};
  const handler = (event: Event) => listener((event as CustomEvent<AppEventDetails[K]>).detail);
  window.addEventListener(name, handler);
  return () => window.removeEventListener(name, handler);
}
