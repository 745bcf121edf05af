import { useMemo } from 'react';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { LAYER_MENUS, menuForStyle, type LayerMenu, type LayerMenuId } from './controlMenus';

function styleLayerIds(map: ReturnType<typeof useEnrouteMapStore.getState>['map']): ReadonlySet<string> | null {
  try {
    const layers = map?.getStyle()?.layers;
    return layers ? new Set(layers.map((l) => l.id)) : null;
  } catch {
    return null;
  }
}

/** The layer menus built from what the loaded style holds. */
export function useStyleMenus(): Record<LayerMenuId, LayerMenu> {
  const map = useEnrouteMapStore((s) => s.map);
  const loaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  return useMemo(() => {
    const ids = loaded ? styleLayerIds(map) : null;
    return Object.fromEntries(
      Object.entries(LAYER_MENUS).map(([id, menu]) => [id, menuForStyle(menu, ids)]),
    ) as Record<LayerMenuId, LayerMenu>;
  }, [map, loaded]);
}
