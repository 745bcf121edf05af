import { buildAtcSectors } from '../../services/atc/sectorService';
import type { AtcSectorEntry, RawSectorRow } from '../../services/atc/types';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

let rawSectors: RawSectorRow[] = [];

export function setRawSectors(rows: RawSectorRow[]): void {
  rawSectors = rows;
}

export function getRawSectors(): readonly RawSectorRow[] {
  return rawSectors;
}

/** What a sector entry shows: its outline, its controller and its count. */
function entryKey(entry: AtcSectorEntry): string {
  return `${entry.sector.id}|${entry.sector.source}|${entry.aircraftCount}|${JSON.stringify(entry.controller)}`;
}

let built: { rows: readonly RawSectorRow[]; keys: string[]; sectors: AtcSectorEntry[] } | null = null;

/**
 * Rebuilds the staffed sectors from the rows, the controllers and the pilots now known. When
 * every sector reads as before (same outlines, controllers and counts), the store keeps the
 * sectors it has, so the map is not handed the same outlines again.
 */
export function rebuildSectors(): void {
  const { controllers, sectors, setSectors } = useAtcStore.getState();
  const next = buildAtcSectors(rawSectors, controllers, useEnrouteMapStore.getState().pilots);
  const keys = next.map(entryKey);
  const same =
    built !== null &&
    built.sectors === sectors &&
    built.rows === rawSectors &&
    built.keys.length === keys.length &&
    built.keys.every((key, i) => key === keys[i]);
  if (same) return;
  setSectors(next);
  built = { rows: rawSectors, keys, sectors: next };
}
