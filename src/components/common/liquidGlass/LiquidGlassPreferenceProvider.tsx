import { useMemo, type ReactNode } from 'react';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { LiquidGlassPreferenceContext } from './LiquidGlassSurface';

/** Hands the pilot's stored glass switch and strength to every glass surface below it. */
export function LiquidGlassPreferenceProvider({ children }: { children: ReactNode }) {
  const enabled = useEnrouteMapStore((s) => s.liquidGlassEnabled);
  const strength = useEnrouteMapStore((s) => s.liquidGlassStrength);
  const value = useMemo(() => ({ enabled, strength }), [enabled, strength]);
  return <LiquidGlassPreferenceContext.Provider value={value}>{children}</LiquidGlassPreferenceContext.Provider>;
}
