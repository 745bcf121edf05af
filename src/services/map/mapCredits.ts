import { MAP_RENDERER_CREDIT, mapCreditPhraseKeys } from '../../configs/map/mapCredits';

/** The part of the map the credit line reads. */
export interface CreditSourceMap {
  getLayersOrder(): string[];
  getLayer(id: string): { source?: string } | undefined;
  getLayoutProperty(id: string, name: string): unknown;
  getSource(id: string): { attribution?: string } | undefined;
  getTerrain(): { source: string } | null;
}

/** Attribution texts of the sources that a shown layer or the terrain draws from, in layer order. */
export function shownSourceAttributions(map: CreditSourceMap): string[] {
  const sourceIds = new Set<string>();
  for (const layerId of map.getLayersOrder()) {
    const source = map.getLayer(layerId)?.source;
    if (source && map.getLayoutProperty(layerId, 'visibility') !== 'none') sourceIds.add(source);
  }
  const terrain = map.getTerrain();
  if (terrain) sourceIds.add(terrain.source);
  const attributions: string[] = [];
  for (const id of sourceIds) {
    const text = map.getSource(id)?.attribution;
    if (typeof text === 'string') attributions.push(text);
  }
  return attributions;
}

/** Attribution text may carry links; the credit line shows only its words. */
function plainText(text: string): string {
  if (!text.includes('<')) return text;
  return new DOMParser().parseFromString(text, 'text/html').body.textContent ?? '';
}

const normalise = (phrase: string) => phrase.trim().replace(/\s+/g, ' ');

/**
 * The credit entries: the renderer first, then each distinct part of the
 * sources' attributions (parts are separated by ";" or "|").
 */
export function creditEntries(attributions: readonly string[]): string[] {
  const entries = [MAP_RENDERER_CREDIT];
  const seen = new Set(entries.map((entry) => entry.toLowerCase()));
  for (const attribution of attributions) {
    for (const part of plainText(attribution).split(/[;|]/)) {
      const entry = normalise(part);
      if (!entry || seen.has(entry.toLowerCase())) continue;
      seen.add(entry.toLowerCase());
      entries.push(entry);
    }
  }
  return entries;
}

/** One entry in the interface language: a known phrase through its key, anything else as it stands. */
export function localiseCreditEntry(entry: string, t: (key: string) => string): string {
  const key = mapCreditPhraseKeys[entry.toLowerCase()];
  return key ? t(key) : entry;
}
