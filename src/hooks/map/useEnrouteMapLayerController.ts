import type { Map as MapLibreMap } from 'maplibre-gl';
import { useEffect } from 'react';
import { applyEnrouteStyle, type StyleSignature } from '../../services/map/enrouteMapStyleSync';
import { useAppThemeStore } from '../../store/appThemeStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

/** The signature last applied to each map instance. */
const applied = new WeakMap<MapLibreMap, StyleSignature>();

/** Applies the pilot's choices to the loaded style if the store holds a loaded map. */
export function syncEnrouteStyle(): void {
  const s = useEnrouteMapStore.getState();
  if (!s.map || !s.mapStyleLoaded) return;
  const inputs = {
    theme: useAppThemeStore.getState().theme,
    preset: s.preset,
    overrides: s.overrides,
    airportCategories: s.airportCategories,
    airwayBand: s.airwayBand,
  };
  applied.set(s.map, applyEnrouteStyle(s.map, inputs, applied.get(s.map) ?? null));
}

/** Keeps the loaded style in step with the map store and the application theme. */
export function useEnrouteMapLayerController(): void {
  const map = useEnrouteMapStore((s) => s.map);

  useEffect(() => {
    // the map store mirrors the application theme
    useEnrouteMapStore.getState().setTheme(useAppThemeStore.getState().theme);
    syncEnrouteStyle();
    const stopStore = useEnrouteMapStore.subscribe((state, prev) => {
      if (
        state.map !== prev.map ||
        state.mapStyleLoaded !== prev.mapStyleLoaded ||
        state.preset !== prev.preset ||
        state.overrides !== prev.overrides ||
        state.airportCategories !== prev.airportCategories ||
        state.airwayBand !== prev.airwayBand
      ) {
        syncEnrouteStyle();
      }
    });
    const stopTheme = useAppThemeStore.subscribe((state, prev) => {
      if (state.theme === prev.theme) return;
      useEnrouteMapStore.getState().setTheme(state.theme);
      syncEnrouteStyle();
    });
    return () => {
      stopStore();
      stopTheme();
    };
  }, []);

  useEffect(() => {
    if (!map) return;
    const onStyleLoad = () => {
      applied.delete(map);
      syncEnrouteStyle();
    };
    map.on('style.load', onStyleLoad);
    return () => {
      map.off('style.load', onStyleLoad);
    };
  }, [map]);
}
