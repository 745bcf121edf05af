import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getPrimaryNavItems, primaryMobilePanelIds } from '../../configs/ui/primaryPanelRegistry';
import { subscribeAppEvent } from '../../services/events/appCustomEvents';
import { useIsTabletUp } from '../../hooks/shell/useMediaQuery';
import { usePrimaryPanelCoordinator } from '../../hooks/shell/usePrimaryPanelCoordinator';
import { useWebAppInstallPrompt } from '../../hooks/shell/useWebAppInstallPrompt';
import { usePinboardButton } from '../../hooks/shell/usePinboardButton';
import { DesktopSideNavigation } from './DesktopSideNavigation';
import { MobileFloatingNavigation } from './MobileFloatingNavigation';

export interface GlobalNavigationProps {
  /** Whether the chart viewer is showing (it hides the dock's assist row). */
  chartViewerOpen?: boolean;
}

/** The rail on tablet-up screens, the floating dock on phones. Mounted once. */
export function GlobalNavigation({ chartViewerOpen = false }: GlobalNavigationProps) {
  const { t } = useTranslation();
  const isTabletUp = useIsTabletUp();
  const coordinator = usePrimaryPanelCoordinator();
  const [chosenNavId, setChosenNavId] = useState<string | null>(null);
  const [scrolledDown, setScrolledDown] = useState(false);
  const pinboard = usePinboardButton();
  const installPrompt = useWebAppInstallPrompt();

  const activeNavId = chosenNavId !== null && coordinator.isNavOpen(chosenNavId) ? chosenNavId : null;

  const choose = (navId: string) => {
    if (coordinator.isNavOpen(navId)) {
      coordinator.closeAllPanels();
      setChosenNavId(null);
      return;
    }
    setChosenNavId(navId);
    coordinator.openNav(navId, isTabletUp);
    if (!isTabletUp) setScrolledDown(false);
  };

  useEffect(
    () =>
      subscribeAppEvent('ts-floatingpanel-scroll-direction', (detail) => {
        if (primaryMobilePanelIds.has(detail.panelId)) setScrolledDown(detail.direction === 'down');
      }),
    [],
  );

  // A full-screen panel starts with the dock shown, on the frame after it opens.
  const fullScreenOpen = coordinator.hasMobileFullScreenPanelOpen;
  useEffect(() => {
    if (!fullScreenOpen) return;
    const frame = requestAnimationFrame(() => setScrolledDown(false));
    return () => cancelAnimationFrame(frame);
  }, [fullScreenOpen]);

  if (isTabletUp) {
    return (
      <DesktopSideNavigation
        items={getPrimaryNavItems('desktop', t)}
        activeNavId={activeNavId}
        onChoose={choose}
        pinboard={pinboard}
        installPrompt={installPrompt}
      />
    );
  }
  return (
    <MobileFloatingNavigation
      items={getPrimaryNavItems('mobile', t)}
      activeNavId={activeNavId}
      onChoose={choose}
      onOpenSearch={() => {
        setChosenNavId('search');
        coordinator.openPanel('search', false);
      }}
      onCloseAll={() => {
        coordinator.closeAllPanels();
        setChosenNavId(null);
      }}
      pinboard={pinboard}
      chartViewerOpen={chartViewerOpen}
      scrolledDown={scrolledDown}
      hasMobileNonFullScreenPanelOpen={coordinator.hasMobileNonFullScreenPanelOpen}
      hasMobileFullScreenPanelOpen={fullScreenOpen}
    />
  );
}
