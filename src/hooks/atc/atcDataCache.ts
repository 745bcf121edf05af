import { buildAtcSectors } from '../../services/atc/sectorService';
import type { RawSectorRow } from '../../services/atc/types';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

let rawSectors: RawSectorRow[] = [];

export function setRawSectors(rows: RawSectorRow[]): void {
  rawSectors = rows;
}

export function getRawSectors(): readonly RawSectorRow[] {
  return rawSectors;
}

/** Rebuilds the staffed sectors from the rows, the controllers and the pilots now known. */
export function rebuildSectors(): void {
  const { controllers, setSectors } = useAtcStore.getState();
  setSectors(buildAtcSectors(rawSectors, controllers, useEnrouteMapStore.getState().pilots));
}
