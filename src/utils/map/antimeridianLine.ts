/** The longitude equal to `longitude` modulo 360 that lies nearest `previous`. */
export function nearestLongitude(previous: number, longitude: number): number {
  const turns = Math.round((longitude - previous) / 360);
  let out = longitude - turns * 360;
  // keep a difference of exactly 180 on the western side
  if (out - previous >= 180) out -= 360;
  return out;
}

/** Makes a line continuous across ±180 by moving each longitude next to the one before. */
export function unwrapLongitudes(points: readonly (readonly [number, number])[]): [number, number][] {
  const out: [number, number][] = [];
  for (const [lng, lat] of points) {
    const previous = out.length ? out[out.length - 1][0] : null;
    out.push([previous === null ? lng : nearestLongitude(previous, lng), lat]);
  }
  return out;
}
