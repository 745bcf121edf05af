import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useStore } from 'zustand';
import { FloatingPanel } from '../../components/common/sheet/FloatingPanel';
import { FloatingPanelProvider } from '../../components/common/sheet/FloatingPanelProvider';
import { distinctPrimaryPanelStores, getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import type { HostBridge } from '../../utils/host/hostBridge';
import { openPanel } from './primaryPanelCoordinator';
import { useAndroidBackNavigation, type ChartViewerBinding } from './useAndroidBackNavigation';

const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/126 Mobile Safari/537.36';

function fakeHost(refuse: string[] = []) {
  let deliver: (() => void) | null = null;
  const close = vi.fn();
  const invoke = vi.fn(async (command: string) => {
    if (refuse.includes(command)) throw new Error(`${command} not allowed`);
    return null;
  });
  const host: HostBridge = {
    invoke,
    channel: (onMessage) => {
      deliver = () => onMessage(null);
      return { id: 11, close };
    },
  };
  window.__VIREO_HOST__ = host;
  return { invoke, close, back: () => act(() => deliver?.()) };
}

function Harness({ chartViewer }: { chartViewer: ChartViewerBinding | null }) {
  useAndroidBackNavigation(chartViewer);
  return null;
}

/** The dispatch panel's sheet, driven by its store like the real frame. */
function DispatchSheet() {
  const store = getPrimaryPanelStore('dispatch');
  const state = useStore(store);
  return (
    <FloatingPanel
      id="dispatchMobilePanel"
      open={state.mobileOpen}
      fullScreen={state.mobileFullScreen}
      onOpenChange={(open) => {
        if (!open) store.setState({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
      }}
    >
      dispatch
    </FloatingPanel>
  );
}

afterEach(() => {
  cleanup();
  delete window.__VIREO_HOST__;
  for (const store of distinctPrimaryPanelStores) store.getState().resetPrimaryPanelVisibility();
  document.getElementById('ts-portal-root')?.remove();
});

describe('android back gesture through the host', () => {
  it('leaves full screen first, then closes the sheet, then stops listening', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID);
    const host = fakeHost();
    openPanel('dispatch', false);
    getPrimaryPanelStore('dispatch').setState({ mobileFullScreen: true });
    render(
      <FloatingPanelProvider>
        <DispatchSheet />
        <Harness chartViewer={null} />
      </FloatingPanelProvider>,
    );
    await act(async () => {});
    expect(host.invoke).toHaveBeenCalledWith('plugin:app|register_listener', expect.objectContaining({ event: 'back-button' }));

    host.back();
    expect(getPrimaryPanelStore('dispatch').getState()).toMatchObject({ mobileOpen: true, mobileFullScreen: false });

    host.back();
    await act(async () => {});
    expect(getPrimaryPanelStore('dispatch').getState().mobileOpen).toBe(false);
    expect(host.invoke).toHaveBeenCalledWith('plugin:app|remove_listener', { event: 'back-button', channelId: 11 });
    expect(host.close).toHaveBeenCalled();
  });

  it('closes the chart viewer when no sheet is open, and retries the other command spelling', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ANDROID);
    const host = fakeHost(['plugin:app|register_listener']);
    const viewer = { open: true, close: vi.fn() };
    render(
      <FloatingPanelProvider>
        <Harness chartViewer={viewer} />
      </FloatingPanelProvider>,
    );
    await act(async () => {});
    expect(host.invoke.mock.calls.map(([command]) => command)).toEqual(['plugin:app|register_listener', 'plugin:app|registerListener']);
    host.back();
    expect(viewer.close).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'on the Windows host', agent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/126', chartViewerOpen: true },
    { name: 'with nothing to close', agent: ANDROID, chartViewerOpen: false },
  ])('does not listen $name', async ({ agent, chartViewerOpen }) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    const host = fakeHost();
    render(
      <FloatingPanelProvider>
        <Harness chartViewer={{ open: chartViewerOpen, close: () => {} }} />
      </FloatingPanelProvider>,
    );
    await act(async () => {});
    expect(host.invoke).not.toHaveBeenCalled();
  });
});
