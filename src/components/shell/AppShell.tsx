import { useEffect, useRef } from 'react';
import { primaryPanelRegistry, type PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { subscribeAppEvent } from '../../services/events/appCustomEvents';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import { carryOpenPanelsAcrossBreakpoint, openPanel } from '../../hooks/shell/primaryPanelCoordinator';
import { useAndroidBackNavigation } from '../../hooks/shell/useAndroidBackNavigation';
import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';
import { GlobalNavigation } from './GlobalNavigation';
import { throwIfPanelFaultRequested } from '../errorBoundaries/panelFaultSwitch';
import { PanelNotAvailable } from './PanelNotAvailable';
import { PrimaryPanelFrame } from './PrimaryPanelFrame';
import { primaryPanelContents } from './primaryPanelContents';
import { ChartViewer } from '../chartViewer/ChartViewer';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { PinboardOverlay } from '../chartViewer/PinboardOverlay';
import './shell.css';

/** One frame per panel store: traffic and ownship share theirs, and so their frame. */
const framedPanels: PrimaryPanelId[] = primaryPanelRegistry
  .filter((entry, index, all) => all.findIndex((other) => getPrimaryPanelStore(other.panelId) === getPrimaryPanelStore(entry.panelId)) === index)
  .map((entry) => entry.panelId);

function ShellBehaviour({ isTabletUp }: { isTabletUp: boolean }) {
  const tabletRef = useRef(isTabletUp);
  tabletRef.current = isTabletUp;

  useEffect(() => carryOpenPanelsAcrossBreakpoint(isTabletUp), [isTabletUp]);

  useEffect(() => {
    const openSearch = () => openPanel('search', tabletRef.current);
    const stops = [subscribeAppEvent('ts-map-context-search', openSearch), subscribeAppEvent('ts-map-open-search-item', openSearch)];
    return () => stops.forEach((stop) => stop());
  }, []);

  const chartViewerOpen = useChartViewerOverlayStore((s) => s.phase !== 'closed');
  const closeChartViewer = useChartViewerOverlayStore((s) => s.close);
  useAndroidBackNavigation({ open: chartViewerOpen, close: closeChartViewer });
  return null;
}

function PanelBody({ panelId }: { panelId: PrimaryPanelId }) {
  throwIfPanelFaultRequested(panelId);
  const Content = primaryPanelContents[panelId] ?? PanelNotAvailable;
  return <Content />;
}

function PanelInsetVariable({ insetPx }: { insetPx: number }) {
  useEffect(() => {
    document.documentElement.style.setProperty('--ts-overlay-left-inset', `${insetPx}px`);
  }, [insetPx]);
  useEffect(() => () => {
    document.documentElement.style.removeProperty('--ts-overlay-left-inset');
  }, []);
  return null;
}

/** The navigation and the primary panels, laid over the map. */
export function AppShell() {
  const { isTabletUp, overlayLeftInsetPx } = useLeftContentLayout();
  return (
    <>
      <ShellBehaviour isTabletUp={isTabletUp} />
      <PanelInsetVariable insetPx={overlayLeftInsetPx} />
      <div className="ts-app-shell" data-ts-layout={isTabletUp ? 'tablet' : 'phone'}>
        <GlobalNavigation />
        {framedPanels.map((panelId) => (
          <PrimaryPanelFrame key={panelId} panelId={panelId} isTabletUp={isTabletUp}>
            <PanelBody panelId={panelId} />
          </PrimaryPanelFrame>
        ))}
      </div>
      <ChartViewer />
      <PinboardOverlay />
    </>
  );
}

export default AppShell;
