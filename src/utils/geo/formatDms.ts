/**
 * Degrees-minutes-seconds display of a latitude or longitude:
 * `39°54'00" N`. Seconds are rounded; a rounding up to 60 carries into the
 * minutes, and 60 minutes into the degrees. Non-finite values show "--".
 */
function formatDms(value: unknown, positive: string, negative: string): string {
  const degrees = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof degrees !== 'number' || !Number.isFinite(degrees)) return '--';
  const hemisphere = degrees < 0 ? negative : positive;
  const totalSeconds = Math.round(Math.abs(degrees) * 3600);
  const whole = Math.floor(totalSeconds / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const seconds = totalSeconds % 60;
  const two = (n: number) => String(n).padStart(2, '0');
  return `${whole}°${two(minutes)}'${two(seconds)}" ${hemisphere}`;
}

export function formatLatitudeDms(value: unknown): string {
  return formatDms(value, 'N', 'S');
}

export function formatLongitudeDms(value: unknown): string {
  return formatDms(value, 'E', 'W');
}
