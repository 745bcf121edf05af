import type { Map as MapLibreMap, MapMouseEvent } from 'maplibre-gl';
import { useMemo } from 'react';
import { useMapLayerHost, type OverlayBinding } from '../../hooks/map/useMapLayerHost';
import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import { ATC_SECTOR_SOURCE_ID, atcSectorFeatures, atcSectorLayers, CLICK_ORDER, fillLayerId } from '../../services/map/atc/AtcSectorLayerManager';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

function drawnAbove(map: MapLibreMap, event: MapMouseEvent, sectorLayerIds: string[]): boolean {
  const order = map.getStyle().layers.map((l) => l.id);
  const top = Math.max(...sectorLayerIds.map((id) => order.indexOf(id)));
  const above = order.slice(top + 1);
  return above.length > 0 && map.queryRenderedFeatures(event.point, { layers: above }).length > 0;
}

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
            // A click on anything drawn above the sectors (an aircraft, a procedure, a
            // measured line) belongs to that overlay.
            if (drawnAbove(m, e, atcSectorLayers().map((l) => l.id))) return;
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
