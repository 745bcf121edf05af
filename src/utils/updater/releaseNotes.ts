/** The locale-table key of a version's release highlights: "1.7.2" → "app.release.notes.v1_7_2.highlights". */
export function releaseHighlightsKey(version: string): string {
  return `app.release.notes.v${version.replaceAll('.', '_')}.highlights`;
}

/** The highlights texts of a looked-up table value; anything but an array of texts gives none. */
export function toHighlights(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}
