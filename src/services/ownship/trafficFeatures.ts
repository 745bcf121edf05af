import type { Feature, FeatureCollection, Point } from 'geojson';
import type { LayerSpecification } from 'maplibre-gl';
import type { OnlinePilotRecord } from '../atc/types';
import { formatTrafficAltitudeLabel } from '../../utils/ownship/formatTrafficAltitudeLabel';
import type { TrafficIconTheme } from '../../store/enrouteMapPreferences';

export const TRAFFIC_SOURCE_ID = 'ts-ownship-pilots';
export const TRACK_SOURCE_ID = 'ts-ownship-track';
export const TRAFFIC_SYMBOL_LAYER = 'ts-ownship-traffic-symbol';
export const OWNSHIP_SYMBOL_LAYER = 'ts-ownship-pilots-symbol';
export const OWNSHIP_HALO_LAYER = 'ts-ownship-halo';
export const TRAFFIC_CLICK_LAYERS = [TRAFFIC_SYMBOL_LAYER, OWNSHIP_SYMBOL_LAYER, OWNSHIP_HALO_LAYER] as const;

export const ICON_THEMES: Record<TrafficIconTheme, { own: string; ownSize: number; other: string; otherSize: number }> = {
  classic: { own: 'textual.airplane.legacy', ownSize: 0.2, other: 'textual.airplane.others.legacy', otherSize: 0.16 },
  simulation: { own: 'textual.ownship', ownSize: 0.5, other: 'textual.traffic', otherSize: 0.4 },
};

function num(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

/** One point per pilot with a position; the own aircraft flagged and the others labelled relative to it. */
export function trafficFeatures(pilots: readonly OnlinePilotRecord[], ownship: OnlinePilotRecord | null): FeatureCollection<Point> {
  const ownCallsign = ownship ? String(ownship.callsign ?? '').trim() : null;
  const ownAltitude = ownship ? (num(ownship.altitude) ?? undefined) : undefined;
  const features: Feature<Point>[] = [];
  for (const p of pilots) {
    const lat = num(p.latitude), lon = num(p.longitude);
    if (lat === null || lon === null) continue;
    const callsign = String(p.callsign ?? '').trim();
    const altitude = num(p.altitude);
    features.push({
      type: 'Feature',
      geometry: { type: 'Point', coordinates: [lon, lat] },
      properties: {
        callsign,
        relAlt: formatTrafficAltitudeLabel(altitude ?? undefined, ownship ? (ownAltitude ?? 0) : undefined),
        isOwnship: ownCallsign !== null && callsign === ownCallsign,
        heading: num(p.heading) ?? 0,
        aircraft: p.flight_plan?.aircraft ?? '',
        departure: p.flight_plan?.departure ?? '',
        arrival: p.flight_plan?.arrival ?? '',
        cid: p.cid === undefined || p.cid === null ? '' : String(p.cid),
        name: p.name ?? '',
        squawk: p.transponder === undefined || p.transponder === null ? '' : String(p.transponder),
        altitude: altitude ?? 0,
        groundspeed: num(p.groundspeed) ?? 0,
      },
    });
  }
  return { type: 'FeatureCollection', features };
}

export function trafficLayers(theme: TrafficIconTheme, showLabels: boolean, showHalo: boolean): LayerSpecification[] {
  const icons = ICON_THEMES[theme];
  const source = TRAFFIC_SOURCE_ID;
  const others = ['!=', ['get', 'isOwnship'], true] as never;
  const own = ['==', ['get', 'isOwnship'], true] as never;
  const symbol = (image: string, size: number) => ({
    'icon-image': image,
    'icon-size': size,
    'icon-allow-overlap': true,
    'icon-ignore-placement': true,
    'icon-rotate': ['get', 'heading'] as never,
    'icon-rotation-alignment': 'map' as const,
  });
  return [
    {
      id: 'ts-ownship-traffic-icon-shadow',
      type: 'circle',
      source,
      filter: others,
      paint: { 'circle-radius': 9, 'circle-color': 'rgba(0, 0, 0, 0.32)', 'circle-blur': 0.75, 'circle-opacity': 0.85 },
    },
    { id: TRAFFIC_SYMBOL_LAYER, type: 'symbol', source, filter: others, layout: symbol(icons.other, icons.otherSize) },
    {
      id: 'ts-ownship-pilots-label',
      type: 'symbol',
      source,
      filter: others,
      layout: {
        visibility: showLabels ? 'visible' : 'none',
        'text-field': ['format', ['get', 'callsign'], { 'font-scale': 1 }, '\n', {}, ['get', 'relAlt'], { 'font-scale': 0.9 }] as never,
        'text-font': ['Noto Sans Bold'],
        'text-size': 13,
        'text-offset': [0, -1.55],
        'text-variable-anchor': ['bottom', 'top', 'left', 'right'],
        'text-allow-overlap': false,
        'text-optional': true,
      },
      paint: { 'text-color': '#00D2FF', 'text-halo-color': 'rgba(0, 0, 0, 0.72)', 'text-halo-width': 1, 'text-opacity': 0.95 },
    },
    {
      id: OWNSHIP_HALO_LAYER,
      type: 'circle',
      source,
      filter: own,
      layout: { visibility: showHalo ? 'visible' : 'none' },
      paint: {
        'circle-radius': 13,
        'circle-color': 'rgba(255, 255, 255, 0.55)',
        'circle-blur': 0.55,
        'circle-opacity': 0.9,
        'circle-stroke-width': 1.5,
        'circle-stroke-color': 'rgba(0, 160, 220, 0.75)',
      },
    },
    { id: OWNSHIP_SYMBOL_LAYER, type: 'symbol', source, filter: own, layout: symbol(icons.own, icons.ownSize) },
  ];
}

/** The flown track of the open card, one coloured segment per pair of points. */
export function trackLayers(): LayerSpecification[] {
  return [
    {
      id: 'ts-ownship-track-line',
      type: 'line',
      source: TRACK_SOURCE_ID,
      layout: { 'line-cap': 'round', 'line-join': 'round' },
      paint: { 'line-color': ['get', 'color'] as never, 'line-width': 3.5, 'line-opacity': 0.85 },
    },
  ];
}
