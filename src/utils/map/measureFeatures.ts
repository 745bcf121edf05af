import type { Feature, FeatureCollection } from 'geojson';
import { greatCircleMetres, METRES_PER_NM } from '../geo/greatCircle';
import { unwrapLongitudes } from './antimeridianLine';

function nmText(nm: number): string {
  if (nm >= 100) return nm.toFixed(0);
  if (nm >= 1) return nm.toFixed(1);
  return nm.toFixed(2);
}

export function segmentLabel(metres: number): string {
  const nm = metres / METRES_PER_NM;
  return nm >= 1 ? `${nmText(nm)}   ${(metres / 1000).toFixed(1)} km` : `${nmText(nm)}   ${Math.round(metres)} m`;
}

export function totalLabel(metres: number): string {
  const metric = metres >= 1000 ? `${(metres / 1000).toFixed(1)} km` : `${Math.round(metres)} m`;
  return `TOTAL  ${nmText(metres / METRES_PER_NM)} NM  ·  ${metric}`;
}

/** The measure overlay's features for the clicked points ([lng, lat]). */
export function measureFeatures(points: readonly (readonly [number, number])[]): FeatureCollection {
  const line = unwrapLongitudes(points);
  const features: Feature[] = [];
  if (line.length >= 2) {
    features.push({ type: 'Feature', properties: {}, geometry: { type: 'LineString', coordinates: line } });
  }
  for (const p of line) {
    features.push({ type: 'Feature', properties: { isVertex: true }, geometry: { type: 'Point', coordinates: p } });
  }
  let total = 0;
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1];
    const b = line[i];
    const metres = greatCircleMetres(a, b);
    total += metres;
    features.push({
      type: 'Feature',
      properties: { isSeg: true, label: segmentLabel(metres) },
      geometry: { type: 'Point', coordinates: [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2] },
    });
  }
  if (line.length >= 2) {
    features.push({
      type: 'Feature',
      properties: { isTotal: true, label: totalLabel(total) },
      geometry: { type: 'Point', coordinates: line[line.length - 1] },
    });
  }
  return { type: 'FeatureCollection', features };
}
