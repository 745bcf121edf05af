import { useEffect, useRef } from 'react';
import { OverlaySync, type MapLayerHostDescription } from './overlaySync';

export type { MapLayerHostDescription, OverlayBinding, OverlayLayer } from './overlaySync';

/**
 * Keeps one GeoJSON overlay in step with its description: absent while
 * `data` is null, its source's data replaced on every change. Callbacks are
 * read through a reference, so new ones take effect without re-adding layers.
 */
export function useMapLayerHost(description: MapLayerHostDescription): void {
  const ref = useRef(description);
  ref.current = description;
  const { map, mapStyleLoaded, sourceId, data } = description;
  const syncRef = useRef<OverlaySync | null>(null);

  useEffect(() => {
    if (!map) return;
    const sync = new OverlaySync(map, () => ref.current);
    syncRef.current = sync;
    return () => {
      syncRef.current = null;
      if (sync.isPresent) sync.clear();
      else sync.unbind();
    };
  }, [map]);

  useEffect(() => {
    if (!map || !mapStyleLoaded) return;
    syncRef.current?.sync();
    return () => syncRef.current?.unbind();
  }, [map, mapStyleLoaded, sourceId, data]);
}
