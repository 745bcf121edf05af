/** An aircraft's label: its altitude, or its height relative to the own aircraft in hundreds of feet. */
export function formatTrafficAltitudeLabel(altitude: unknown, ownshipAltitude?: unknown): string {
  const own = ownshipAltitude;
  if (own === undefined) {
    return typeof altitude === 'number' && Number.isFinite(altitude) ? `${Math.round(altitude)} ft` : '---';
  }
  const value = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const hundreds = Math.floor((value(altitude) - value(own)) / 100 + 0.5);
  if (hundreds === 0) return '+00';
  return hundreds > 0 ? `+${hundreds}` : String(hundreds);
}
