/** A chart category, in the order of the charts tab. */
export const CHART_CATEGORIES = ['APT', 'SID', 'STAR', 'APP', 'REF'] as const;
export type ChartCategory = (typeof CHART_CATEGORIES)[number];

/** A chart of an airport as the interface keeps it: the backend's record plus its category. */
export interface ChartItem {
  chart_id: string;
  airport_icao: string;
  name: string;
  type: string;
  geo_collaborated: boolean;
  recommend_procedures: string[];
  recommend_runways: string[];
  url: string;
  created_at: string;
  category: ChartCategory;
}

/** A chart on the pilot's pinboard. */
export interface PinnedChart extends ChartItem {
  pinId: string;
  pinnedAt: string;
}

/** How a chart file is shown. */
export type ChartVariant = 'auto' | 'image' | 'pdf';

/** A chart file's time-limited address. */
export interface ChartAssetAddress {
  url: string;
  variant: ChartVariant;
  expiresAtMs: number;
}

export interface ChartFile {
  blob: Blob;
  variant: ChartVariant;
}

/**
 * A chart's georeference: two control points known in chart pixels (y grows
 * downwards) and in latitude and longitude. Point 1 is the lower-left one.
 */
export interface ChartPlanview {
  latlng: { lat1: number; lng1: number; lat2: number; lng2: number };
  pixels: { x1: number; y1: number; x2: number; y2: number };
}
