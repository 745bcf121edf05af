/** The primary panels, their navigation items and the desktop layout figures. */

export const globalNavWidthPx = 48;
export const desktopSidebarWidthPx = 360;
/** The one breakpoint of the shell: tablet-up at and above this width. */
export const tabletUpMediaQuery = '(min-width: 768px)';

export type PrimaryPanelId =
  | 'airports'
  | 'search'
  | 'dispatch'
  | 'airport-ops'
  | 'traffic'
  | 'ownship'
  | 'personal';

export type PrimaryNavIcon = 'buildings' | 'magnifier' | 'planeDeparture' | 'radio' | 'locate' | 'user';

export interface PrimaryPanelRegistration {
  panelId: PrimaryPanelId;
  navId: string;
  labelKey: string;
  titleKey: string;
  shortLabelKey?: string;
  icon: PrimaryNavIcon;
  mobilePanelId: string;
  showOnDesktop?: boolean;
  showOnMobile?: boolean;
}

export const primaryPanelRegistry: readonly PrimaryPanelRegistration[] = [
  { panelId: 'airports', navId: 'airports', labelKey: 'nav.airports', titleKey: 'nav.airports', icon: 'buildings', mobilePanelId: 'airportMobilePanel', showOnDesktop: true, showOnMobile: true },
  { panelId: 'search', navId: 'search', labelKey: 'nav.search', titleKey: 'nav.search', icon: 'magnifier', mobilePanelId: 'searchMobilePanel', showOnDesktop: true, showOnMobile: false },
  { panelId: 'dispatch', navId: 'dispatch', labelKey: 'nav.dispatch', titleKey: 'nav.dispatch', icon: 'planeDeparture', mobilePanelId: 'dispatchMobilePanel', showOnDesktop: true, showOnMobile: true },
  { panelId: 'airport-ops', navId: 'airport-ops', labelKey: 'nav.airportOps', titleKey: 'nav.airportOps', shortLabelKey: 'nav.airportOps', icon: 'radio', mobilePanelId: 'airportOpsMobilePanel', showOnDesktop: true, showOnMobile: true },
  { panelId: 'traffic', navId: 'traffic', labelKey: 'nav.traffic', titleKey: 'nav.traffic', shortLabelKey: 'nav.traffic', icon: 'locate', mobilePanelId: 'ownshipMobilePanel', showOnDesktop: true, showOnMobile: true },
  { panelId: 'ownship', navId: 'ownship', labelKey: 'nav.ownship', titleKey: 'nav.ownship', shortLabelKey: 'nav.ownship', icon: 'locate', mobilePanelId: 'ownshipMobilePanel', showOnDesktop: false, showOnMobile: false },
  { panelId: 'personal', navId: 'profile', labelKey: 'nav.personal', titleKey: 'nav.settings', icon: 'user', mobilePanelId: 'personalMobilePanel', showOnDesktop: true, showOnMobile: true },
];

export function getPrimaryPanelRegistration(panelId: string): PrimaryPanelRegistration {
  const registration = primaryPanelRegistry.find((entry) => entry.panelId === panelId);
  if (!registration) throw new Error(`Missing primary panel registration for panelId: ${panelId}`);
  return registration;
}

export function findRegistrationByNavId(navId: string): PrimaryPanelRegistration | undefined {
  return primaryPanelRegistry.find((entry) => entry.navId === navId);
}

/** Ids of the sheets the primary panels open on narrow screens. */
export const primaryMobilePanelIds: ReadonlySet<string> = new Set(primaryPanelRegistry.map((entry) => entry.mobilePanelId));

export type DeviceClass = 'desktop' | 'mobile';

export interface PrimaryNavItem {
  id: string;
  label: string;
  shortLabel: string | undefined;
  icon: PrimaryNavIcon;
}

export function getPrimaryNavItems(device: DeviceClass, translate: (key: string) => string): PrimaryNavItem[] {
  return primaryPanelRegistry
    .filter((entry) => (device === 'desktop' ? entry.showOnDesktop : entry.showOnMobile) ?? true)
    .map((entry) => ({
      id: entry.navId,
      label: translate(entry.labelKey),
      shortLabel: entry.shortLabelKey ? translate(entry.shortLabelKey) : undefined,
      icon: entry.icon,
    }));
}
