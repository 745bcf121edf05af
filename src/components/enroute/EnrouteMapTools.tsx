import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';
import { useAppInitStore } from '../../store/appInitStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { EnrouteControlPanelCustom } from './EnrouteControlPanelCustom';
import { MobileAssistControlPanel } from './customControlPanel/MobileAssistControlPanel';
import { MapCreditControl } from './credits/MapCreditControl';
import { MeasureMapHost } from './measure/MeasureMapHost';
import { MapNorthResetButton } from './northReset/MapNorthResetButton';
import { SearchResultMapHost } from './SearchResultMapHost';
import { AirportProcedureMapHost } from './AirportProcedureMapHost';
import { AirportProcedurePanelReopenChip } from '../airports/procedure/AirportProcedurePanelReopenChip';
import { OwnshipMapHost } from './OwnshipMapHost';
import { AtcSectorMapHost } from './AtcSectorMapHost';
import { ChartRasterMapHost } from '../chartViewer/ChartRasterMapHost';
import { ChartRasterOverlayControl } from '../chartViewer/ChartRasterOverlayControl';
import { TrafficPanelEvents } from '../ownship/TrafficPanelEvents';
import { AtcDataInitializer } from '../../hooks/atc/AtcDataInitializer';
import { SearchPanelEvents } from '../search/SearchPanelEvents';
import './enroute.css';

/** The map's own overlays and controls; the controls show once the pilot is in. */
export function EnrouteMapTools() {
  const signedIn = useAppInitStore((s) => s.renderMode === 'app');
  const styled = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const { isTabletUp } = useLeftContentLayout();
  return (
    <>
      <ChartRasterMapHost />
      <MeasureMapHost />
      <SearchResultMapHost />
      <AirportProcedureMapHost />
      <AtcDataInitializer />
      <AtcSectorMapHost />
      <OwnshipMapHost />
      <TrafficPanelEvents />
      <SearchPanelEvents />
      {signedIn && styled ? (
        <>
          <MapNorthResetButton />
          <MapCreditControl />
          <AirportProcedurePanelReopenChip />
          <ChartRasterOverlayControl />
          {isTabletUp ? <EnrouteControlPanelCustom /> : <MobileAssistControlPanel />}
        </>
      ) : null}
    </>
  );
}
