import { readStorage } from '../../utils/dom/safeStorage';

export const PANEL_FAULT_STORAGE_KEY = 'vireo:test:panel-fault';

/**
 * Browser tests of the panel error boundary need a panel that fails to
 * render. Only a build made with VITE_PANEL_FAULT_SWITCH=1 honours the
 * switch; in any other build the check is a constant and drops out.
 */
export function throwIfPanelFaultRequested(panelId: string): void {
  if (import.meta.env.VITE_PANEL_FAULT_SWITCH !== '1') return;
  if (readStorage(PANEL_FAULT_STORAGE_KEY) === panelId) throw new Error(`panel fault requested for ${panelId}`);
}
