/** How long a controller has been connected: "--", "0m", "45m" or "2h5m". */
export function formatSessionDuration(logonTime: unknown, now: number = Date.now()): string {
  const started = typeof logonTime === 'string' || typeof logonTime === 'number' ? new Date(logonTime).getTime() : NaN;
  if (!Number.isFinite(started)) return '--';
  const minutes = Math.floor((now - started) / 60000);
  if (minutes <= 0) return '0m';
  if (minutes < 60) return `${minutes}m`;
  return `${Math.floor(minutes / 60)}h${minutes % 60}m`;
}
