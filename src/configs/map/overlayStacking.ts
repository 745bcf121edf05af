/**
 * Where each overlay sits on the map, bottom to top. An overlay's layers go
 * below those of every overlay later in this list, whatever order they were
 * first given content in.
 */
export const OVERLAY_STACK = [
  'georef-chart',
  'weather',
  'atc-sectors',
  'airport-procedures',
  'dispatch-route-preview',
  'dispatch-flight-path',
  'search-results',
  'traffic',
  'measure',
] as const;

export type OverlaySlot = (typeof OVERLAY_STACK)[number];
