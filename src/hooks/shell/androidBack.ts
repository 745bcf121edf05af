/** What one system back gesture does, from the sheets and the chart viewer. */

export type AndroidBackAction =
  | { kind: 'closeTopSheet' }
  | { kind: 'leaveFullScreen'; panelId: string }
  | { kind: 'closeChartViewer' }
  | { kind: 'none' };

export interface AndroidBackState {
  topSheetId: string | null;
  /** The first registered panel open as a full-screen sheet, with that sheet's id. */
  fullScreenPanel: { panelId: string; sheetId: string } | null;
  chartViewerOpen: boolean;
}

export function decideAndroidBack(state: AndroidBackState): AndroidBackAction {
  if (state.topSheetId !== null) {
    const panel = state.fullScreenPanel;
    if (panel && panel.sheetId === state.topSheetId) return { kind: 'leaveFullScreen', panelId: panel.panelId };
    return { kind: 'closeTopSheet' };
  }
  if (state.chartViewerOpen) return { kind: 'closeChartViewer' };
  return { kind: 'none' };
}

export function isAndroidUserAgent(userAgent: string | undefined): boolean {
  return /android/i.test(userAgent ?? '');
}
