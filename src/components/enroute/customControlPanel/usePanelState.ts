import { useWeatherRadarStore } from '../../../hooks/weatherRadar/useWeatherRadarStore';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import type { ToolId } from './controlMenus';

/**
 * Pressed state and action of each map tool. Locate has no state of its own:
 * it opens the Traffic menu and shows active while that menu is open.
 */
export function useToolState(trafficMenuOpen: boolean, setTrafficMenuOpen: (open: boolean) => void) {
  const trafficEnabled = useEnrouteMapStore((s) => s.trafficEnabled);
  const measureEnabled = useEnrouteMapStore((s) => s.measureEnabled);
  const weatherEnabled = useWeatherRadarStore((s) => s.enabled);
  const active: Record<ToolId, boolean> = {
    traffic: trafficEnabled,
    'wx-radar': weatherEnabled,
    measure: measureEnabled,
    locate: trafficMenuOpen,
  };
  const press = (tool: ToolId) => {
    const s = useEnrouteMapStore.getState();
    if (tool === 'traffic') s.toggleTrafficEnabled();
    else if (tool === 'measure') s.toggleMeasureEnabled();
    else if (tool === 'wx-radar') useWeatherRadarStore.getState().toggleEnabled();
    else setTrafficMenuOpen(!trafficMenuOpen);
  };
  return { active, press };
}
