import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import { FloatingPanelProvider } from '../common/sheet/FloatingPanelProvider';
import { PanelHeaderBackButton, PrimaryPanelHeaderStart } from './primaryPanelChrome';
import { PrimaryPanelFrame } from './PrimaryPanelFrame';

function Body() {
  return (
    <>
      <PrimaryPanelHeaderStart>
        <PanelHeaderBackButton label="Back to search" onClick={() => {}} />
      </PrimaryPanelHeaderStart>
      <p>body</p>
    </>
  );
}

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

afterEach(() => {
  cleanup();
  act(() => getPrimaryPanelStore('airports').getState().resetPrimaryPanelVisibility());
});

describe('panel header content from the body', () => {
  it.each([
    ['sidebar', true],
    ['phone sheet', false],
  ])('the back button sits in the header of the %s, not in the body', (_layout, isTabletUp) => {
    act(() => {
      const store = getPrimaryPanelStore('airports').getState();
      if (isTabletUp) store.setDesktopOpen(true);
      else store.setMobileOpen(true);
    });
    render(
      <FloatingPanelProvider>
        <PrimaryPanelFrame panelId="airports" isTabletUp={isTabletUp}>
          <Body />
        </PrimaryPanelFrame>
      </FloatingPanelProvider>,
    );
    const back = screen.getByRole('button', { name: 'Back to search' });
    expect(back.closest('.ts-panel-header')).not.toBeNull();
    expect(back.closest('.ts-panel-body')).toBeNull();
    expect(screen.getByText('body').closest('.ts-panel-body')).not.toBeNull();
  });

  it('outside a panel frame the content stays in place', () => {
    render(<Body />);
    expect(screen.getByRole('button', { name: 'Back to search' })).toBeTruthy();
  });

  it.each([
    { name: 'with the body\'s own back control', body: <Body />, buttons: ['Back to search'] },
    { name: 'without one', body: <p>body</p>, buttons: ['Back'] },
  ])('the sidebar header shows one back control $name', ({ body, buttons }) => {
    act(() => getPrimaryPanelStore('airports').getState().setDesktopOpen(true));
    const { container } = render(
      <FloatingPanelProvider>
        <PrimaryPanelFrame panelId="airports" isTabletUp>
          {body}
        </PrimaryPanelFrame>
      </FloatingPanelProvider>,
    );
    const header = container.querySelector('.ts-panel-header')!;
    expect([...header.querySelectorAll('button')].map((b) => b.textContent)).toEqual(buttons);
  });
});
