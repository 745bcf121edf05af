import { StrokeIcon } from '../common/StrokeIcon';
import type { PrimaryNavIcon } from '../../configs/ui/primaryPanelRegistry';

export type ShellIconName = PrimaryNavIcon | 'pin' | 'sun' | 'moon' | 'install' | 'close' | 'expand' | 'collapse' | 'back' | 'forward';

const paths: Record<ShellIconName, string> = {
  buildings: 'M3 21V9l6-3v15M9 21V4l8 3v14M17 21V11l4 2v8M2 21h20M12 9h2M12 12h2M12 15h2M5 12h2M5 15h2',
  magnifier: 'M10.5 17a6.5 6.5 0 1 0 0-13 6.5 6.5 0 0 0 0 13zM15.5 15.5 21 21',
  planeDeparture: 'M2 20h20M3.5 14.5l2.5 1.4 4.2-1.6-5.6-6 2.2-.9 8 4.6 4.3-1.7a1.8 1.8 0 0 1 1.4 3.3L7.2 18.7 2.6 16z',
  radio: 'M12 13a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3zM8.5 8.5a5 5 0 0 0 0 6M15.5 8.5a5 5 0 0 1 0 6M5.6 5.6a9 9 0 0 0 0 11.8M18.4 5.6a9 9 0 0 1 0 11.8M12 13v8',
  locate: 'M12 19a7 7 0 1 0 0-14 7 7 0 0 0 0 14zM12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM12 2v3M12 19v3M2 12h3M19 12h3',
  user: 'M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 21a8 8 0 0 1 16 0',
  pin: 'M9 3h6l-1 6 4 4H6l4-4zM12 13v8',
  sun: 'M12 17a5 5 0 1 0 0-10 5 5 0 0 0 0 10zM12 1v2M12 21v2M4.2 4.2l1.4 1.4M18.4 18.4l1.4 1.4M1 12h2M21 12h2M4.2 19.8l1.4-1.4M18.4 5.6l1.4-1.4',
  moon: 'M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z',
  install: 'M12 3v12M7 10l5 5 5-5M4 19h16',
  close: 'M6 6l12 12M18 6 6 18',
  expand: 'M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5',
  collapse: 'M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5',
  back: 'M15 5l-7 7 7 7',
  forward: 'M9 5l7 7-7 7',
};

export function ShellIcon({ name, size = 22 }: { name: ShellIconName; size?: number }) {
  return <StrokeIcon path={paths[name]} size={size} />;
}
