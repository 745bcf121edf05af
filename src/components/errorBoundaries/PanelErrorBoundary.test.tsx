import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { FloatingPanel } from '../common/sheet/FloatingPanel';
import { FloatingPanelProvider } from '../common/sheet/FloatingPanelProvider';
import { RegisteredPrimaryPanelShell } from '../shell/RegisteredPrimaryPanelShell';

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

afterEach(() => {
  cleanup();
  document.getElementById('ts-portal-root')?.remove();
});

let broken = true;
function Fragile() {
  if (broken) throw new Error('render failed');
  return <p>fragile content</p>;
}

const noop = () => {};
const panel = (panelId: 'search' | 'airports', children: ReactNode) => (
  <RegisteredPrimaryPanelShell
    panelId={panelId}
    isTabletUp
    desktopOpen
    mobileOpen={false}
    mobileFullScreen={false}
    setDesktopOpen={noop}
    setMobileOpen={noop}
    setMobileFullScreen={noop}
  >
    {children}
  </RegisteredPrimaryPanelShell>
);

describe('panel error boundary', () => {
  it.each([
    {
      name: 'a side panel body',
      ui: () => (
        <>
          {panel('search', <Fragile />)}
          {panel('airports', <button type="button">airport search</button>)}
        </>
      ),
      host: () => screen.getByRole('complementary', { name: 'Search' }),
    },
    {
      name: 'a sheet',
      ui: () => (
        <>
          <FloatingPanel id="child" open onOpenChange={noop}>
            <Fragile />
          </FloatingPanel>
          <button type="button">airport search</button>
        </>
      ),
      host: () => document.getElementById('child')!,
    },
  ])('keeps a render failure of $name inside it and recovers on Retry', ({ ui, host }) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    broken = true;
    render(<FloatingPanelProvider>{ui()}</FloatingPanelProvider>);

    const notice = within(host()).getByRole('alert');
    expect(notice.textContent).toContain('This panel ran into a problem.');
    expect(logged).toHaveBeenCalledWith('[PanelErrorBoundary]', expect.any(Error), expect.anything());
    // The rest of the page is untouched and still answers.
    const other = screen.getByRole('button', { name: 'airport search' });
    expect((other as HTMLButtonElement).disabled).toBe(false);

    // Retry while the fault persists shows the notice again rather than a blank panel.
    fireEvent.click(within(notice).getByRole('button', { name: 'Retry' }));
    expect(within(host()).getByRole('alert')).toBeTruthy();

    broken = false;
    act(() => {
      fireEvent.click(within(host()).getByRole('button', { name: 'Retry' }));
    });
    expect(within(host()).getByText('fragile content')).toBeTruthy();
    expect(within(host()).queryByRole('alert')).toBeNull();
  });
});
