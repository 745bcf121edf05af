import { StrokeIcon } from '../../common/StrokeIcon';
import type { LayerMenuId, ToolId } from './controlMenus';

export type MapControlIconName = 'presets' | 'more' | LayerMenuId | ToolId;

const paths: Record<MapControlIconName, string> = {
  presets: 'M12 3 2 8l10 5 10-5zM2 12l10 5 10-5M2 16l10 5 10-5',
  more: 'M5 12h.01M12 12h.01M19 12h.01',
  airports: 'M12 2v20M8 6h8M9 18h6M12 9l-7 4v2l7-2 7 2v-2z',
  airspace: 'M4 7l6-3 8 2 3 7-4 7-9-1-4-6zM8 10l5-1 3 4-3 3-4-1z',
  navaids: 'M8 4h8l4 8-4 8H8l-4-8zM12 13a1 1 0 1 0 0-2 1 1 0 0 0 0 2z',
  airways: 'M3 19 9 9l6 5 6-10M3 19h.01M9 9h.01M15 14h.01M21 4h.01',
  waypoints: 'M12 4 20 19H4zM12 11v3',
  geography: 'M2 20 9 8l4 6 3-4 6 10zM7 12.5l2 1.5 2-1.5',
  traffic: 'M12 2c.8 0 1.5.9 1.5 2v5l8 4.5v2l-8-2.5v5l2.5 2v1.5L12 20.5 8 21.5V20l2.5-2v-5l-8 2.5v-2l8-4.5V4c0-1.1.7-2 1.5-2z',
  measure: 'M3 17 17 3l4 4L7 21zM7 13l2 2M10 10l2 2M13 7l2 2',
  'wx-radar': 'M7 18a4 4 0 0 1-.5-7.97A6 6 0 0 1 18 9a4.5 4.5 0 0 1-.5 9zM9 21l1-2M13 21l1-2',
  locate: 'M12 19a7 7 0 1 0 0-14 7 7 0 0 0 0 14zM12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM12 2v3M12 19v3M2 12h3M19 12h3',
};

export function MapControlIcon({ name, size = 18 }: { name: MapControlIconName; size?: number }) {
  return <StrokeIcon path={paths[name]} size={size} className="ts-enroute-icon" />;
}
