import { getPrimaryPanelRegistration } from '../../configs/ui/primaryPanelRegistry';
import { useFloatingPanel, useSheetStack } from '../../components/common/sheet/FloatingPanelProvider';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import { decideAndroidBack } from './androidBack';
import { findMobileFullScreenPanel } from './primaryPanelCoordinator';
import { useAndroidBackButton } from './useAndroidBackButton';

export interface ChartViewerBinding {
  open: boolean;
  close: () => void;
}

/** The system back gesture closes the top sheet, leaves full screen, or closes the chart viewer. */
export function useAndroidBackNavigation(chartViewer: ChartViewerBinding | null): void {
  const sheets = useFloatingPanel();
  const stack = useSheetStack();
  const canClose = stack.length > 0 || Boolean(chartViewer?.open);

  useAndroidBackButton(() => {
    const fullScreenPanelId = findMobileFullScreenPanel();
    const action = decideAndroidBack({
      topSheetId: sheets.getTopPanelId(),
      fullScreenPanel: fullScreenPanelId
        ? { panelId: fullScreenPanelId, sheetId: getPrimaryPanelRegistration(fullScreenPanelId).mobilePanelId }
        : null,
      chartViewerOpen: Boolean(chartViewer?.open),
    });
    if (action.kind === 'closeTopSheet') sheets.closeTop();
    else if (action.kind === 'leaveFullScreen') getPrimaryPanelStore(getPrimaryPanelRegistration(action.panelId).panelId).setState({ mobileFullScreen: false });
    else if (action.kind === 'closeChartViewer') chartViewer?.close();
  }, canClose);
}
