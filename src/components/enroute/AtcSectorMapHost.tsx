import type { MapMouseEvent } from 'maplibre-gl';
import { useMemo } from 'react';
import { useMapLayerHost, type OverlayBinding } from '../../hooks/map/useMapLayerHost';
import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import { ATC_SECTOR_SOURCE_ID, atcSectorFeatures, atcSectorLayers, CLICK_ORDER, fillLayerId } from '../../services/map/atc/AtcSectorLayerManager';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

/** Staffed ATC sectors on the enroute map; a click opens the sector's controller. */
export function AtcSectorMapHost() {
  const map = useEnrouteMapStore((s) => s.map);
  const mapStyleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const atcEnabled = useEnrouteMapStore((s) => s.atcEnabled);
  const sectors = useAtcStore((s) => s.sectors);
  const data = useMemo(() => (atcEnabled ? atcSectorFeatures(sectors) : null), [atcEnabled, sectors]);

  useMapLayerHost({
    map,
    mapStyleLoaded,
    sourceId: ATC_SECTOR_SOURCE_ID,
    stackSlot: 'atc-sectors',
    data,
    layers: atcSectorLayers,
    bindings: (m) => {
      const bindings: OverlayBinding[] = [];
      for (const type of CLICK_ORDER) {
        bindings.push({ event: 'mouseenter', layerId: fillLayerId(type), handler: () => (m.getCanvas().style.cursor = 'pointer') });
        bindings.push({ event: 'mouseleave', layerId: fillLayerId(type), handler: () => (m.getCanvas().style.cursor = '') });
      }
      bindings.push({
        event: 'click',
        handler: (event) => {
          const e = event as MapMouseEvent;
          for (const type of CLICK_ORDER) {
            let hit: string | undefined;
            try {
              if (!m.getLayer(fillLayerId(type))) continue;
              hit = m.queryRenderedFeatures(e.point, { layers: [fillLayerId(type)] })[0]?.properties?.sectorId as string | undefined;
            } catch {
              hit = undefined;
            }
            if (!hit) continue;
            // A click on an aircraft belongs to the traffic card.
            const aircraft = ['ts-ownship-traffic-symbol', 'ts-ownship-pilots-symbol', 'ts-ownship-halo'].filter((id) => m.getLayer(id));
            if (aircraft.length && m.queryRenderedFeatures(e.point, { layers: aircraft }).length) return;
            dispatchAppEvent('ts-atc-sector-click', { sectorId: hit });
            return;
          }
        },
      });
      return bindings;
    },
  });
  return null;
}
