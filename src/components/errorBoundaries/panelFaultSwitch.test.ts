import { afterEach, describe, expect, it, vi } from 'vitest';
import { PANEL_FAULT_STORAGE_KEY, throwIfPanelFaultRequested } from './panelFaultSwitch';

afterEach(() => {
  vi.unstubAllEnvs();
  localStorage.clear();
});

describe('panel fault switch', () => {
  it.each([
    { name: 'an ordinary build ignores the request', flag: undefined, stored: 'personal', panel: 'personal', throws: false },
    { name: 'a test build fails the named panel', flag: '1', stored: 'personal', panel: 'personal', throws: true },
    { name: 'a test build leaves other panels alone', flag: '1', stored: 'personal', panel: 'airports', throws: false },
    { name: 'a test build without a request renders', flag: '1', stored: null, panel: 'personal', throws: false },
  ])('$name', ({ flag, stored, panel, throws }) => {
    if (flag) vi.stubEnv('VITE_PANEL_FAULT_SWITCH', flag);
    if (stored) localStorage.setItem(PANEL_FAULT_STORAGE_KEY, stored);
    const run = () => throwIfPanelFaultRequested(panel);
    if (throws) expect(run).toThrow('panel fault requested for personal');
    else expect(run).not.toThrow();
  });
});
