/** What the phone dock shows for the current panels. */

export interface DockInput {
  hasMobileNonFullScreenPanelOpen: boolean;
  hasMobileFullScreenPanelOpen: boolean;
  /** The full-screen panel's content was last scrolled down. */
  scrolledDown: boolean;
  chartViewerOpen: boolean;
  assistHasContent: boolean;
}

export interface DockView {
  visible: boolean;
  showAssistRow: boolean;
  showCloseButton: boolean;
}

export function dockView(input: DockInput): DockView {
  const fullScreen = input.hasMobileFullScreenPanelOpen;
  const visible = fullScreen ? !input.scrolledDown : !input.hasMobileNonFullScreenPanelOpen;
  return {
    visible,
    showAssistRow: !fullScreen && !input.chartViewerOpen && input.assistHasContent,
    showCloseButton: fullScreen,
  };
}
