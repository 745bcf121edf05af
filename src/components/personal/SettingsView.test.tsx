import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { LocaleProvider } from '../../i18n/LocaleProvider';
import { tokenManager } from '../../services/api/auth/tokenManager';
import { fakeJwt } from '../../services/api/testing/fakeTransport';
import { useAirportProcedureSettingsStore } from '../../store/airportProcedureSettingsStore';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';
import { useAppInitStore } from '../../store/appInitStore';
import { useAppLocaleStore } from '../../store/appLocaleStore';
import { useAppThemeStore } from '../../store/appThemeStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import { FloatingPanelProvider } from '../common/sheet/FloatingPanelProvider';
import { PrimaryPanelFrame } from '../shell/PrimaryPanelFrame';
import { usePersonalPanelStore } from '../../store/personalPanelStore';
import { SettingsView } from './SettingsView';

function viewport(tabletUp: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: /min-width/.test(query) ? tabletUp : false,
    media: query,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
}

function renderPanel(tabletUp: boolean) {
  viewport(tabletUp);
  act(() => {
    const store = getPrimaryPanelStore('personal').getState();
    if (tabletUp) store.setDesktopOpen(true);
    else store.setMobileOpen(true);
  });
  return render(
    <LocaleProvider>
      <FloatingPanelProvider>
        <PrimaryPanelFrame panelId="personal" isTabletUp={tabletUp}>
          <SettingsView />
        </PrimaryPanelFrame>
      </FloatingPanelProvider>
    </LocaleProvider>,
  );
}

const openSection = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

beforeEach(() => {
  vi.stubGlobal('CSS', { supports: () => true });
  act(() => {
    useAppLocaleStore.getState().setLocale('en-US');
    useAppThemeStore.getState().setTheme('light');
    useEnrouteMapStore.getState().setLiquidGlassEnabled(true);
    useEnrouteMapStore.getState().setLiquidGlassStrength('medium');
  });
});

afterEach(async () => {
  cleanup();
  document.getElementById('ts-portal-root')?.remove();
  act(() => getPrimaryPanelStore('personal').getState().resetPrimaryPanelVisibility());
  act(() => usePersonalPanelStore.setState({ openSettingsSections: null }));
  await act(() => i18n.changeLanguage('en-US'));
});

describe('settings panel', () => {
  it('opens with Personalization expanded and the other sections folded', () => {
    renderPanel(true);
    const toggles = screen.getAllByRole('button', { expanded: true }).concat(screen.getAllByRole('button', { expanded: false }));
    expect(toggles.map((b) => [b.textContent, b.getAttribute('aria-expanded')])).toEqual([
      ['Personalization', 'true'],
      ['Airport', 'false'],
      ['Liquid Glass*', 'false'],
      ['Weather radar', 'false'],
      ['Online traffic', 'false'],
      ['Navigation data', 'false'],
      ['Version', 'false'],
    ]);
    expect(screen.getByRole('group', { name: 'Language' })).toBeTruthy();
  });

  it('a section stays as the user left it when the panel body is mounted again', () => {
    const first = renderPanel(true);
    openSection('Navigation data');
    openSection('Personalization');
    first.unmount();
    renderPanel(false);
    expect(screen.getByRole('button', { name: 'Navigation data' }).getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByRole('button', { name: 'Personalization' }).getAttribute('aria-expanded')).toBe('false');
  });

  it('sets how the procedure tab groups its rows', () => {
    renderPanel(true);
    fireEvent.click(screen.getByRole('button', { name: 'Airport' }));
    const grouping = within(screen.getByRole('group', { name: 'Group procedures by' }));
    fireEvent.click(grouping.getByRole('button', { name: 'Procedure' }));
    expect(useAirportProcedureSettingsStore.getState().procedureGroupMode).toBe('procedure');
    expect(grouping.getByRole('button', { name: 'Procedure' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(grouping.getByRole('button', { name: 'Fix' }));
    expect(useAirportProcedureSettingsStore.getState().procedureGroupMode).toBe('fix');
  });

  it('sets the radar opacity to the chosen level', async () => {
    renderPanel(true);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Weather radar' })));
    const group = screen.getByRole('group', { name: 'Radar opacity' });
    expect(within(group).getByRole('button', { name: 'Strong' }).getAttribute('aria-pressed')).toBe('true');
    for (const [name, value] of [['Weak', 0.45], ['Medium', 0.65], ['Strong', 0.85]] as const) {
      await act(async () => fireEvent.click(within(group).getByRole('button', { name })));
      expect(useWeatherRadarStore.getState().radarOpacity).toBe(value);
      expect(within(group).getByRole('button', { name }).getAttribute('aria-pressed')).toBe('true');
    }
  });

  it('changes the language and theme through their owners and shows the choice', async () => {
    renderPanel(true);
    await act(async () => {
      fireEvent.click(within(screen.getByRole('group', { name: 'Language' })).getByRole('button', { name: '日本語' }));
    });
    expect(useAppLocaleStore.getState().locale).toBe('ja-JP');
    // The panel now speaks Japanese.
    const theme = screen.getByRole('group', { name: 'テーマ' });
    fireEvent.click(within(theme).getByRole('button', { name: '夜' }));
    expect(useAppThemeStore.getState().preference).toBe('dark');
    expect(within(theme).getByRole('button', { name: '夜' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(theme).getByRole('button', { name: 'システムに合わせる' }));
    expect(useAppThemeStore.getState().preference).toBe('system');
  });

  it('switches the translucent panels and their strength, hiding the strength while off', () => {
    renderPanel(true);
    openSection('Liquid Glass');
    fireEvent.click(within(screen.getByRole('group', { name: 'Strength' })).getByRole('button', { name: 'High' }));
    expect(useEnrouteMapStore.getState().liquidGlassStrength).toBe('strong');
    const glassSwitch = screen.getByRole('switch', { name: 'Translucent panels' });
    fireEvent.click(glassSwitch);
    expect(useEnrouteMapStore.getState().liquidGlassEnabled).toBe(false);
    expect(glassSwitch.getAttribute('aria-checked')).toBe('false');
    expect(screen.queryByRole('group', { name: 'Strength' })).toBeNull();
    expect(screen.getByText('* Experimental')).toBeTruthy();
  });

  it('without glass support the switch is disabled and says why', () => {
    vi.stubGlobal('CSS', { supports: () => false });
    renderPanel(true);
    openSection('Liquid Glass');
    const glassSwitch = screen.getByRole('switch', { name: 'Translucent panels' }) as HTMLButtonElement;
    expect(glassSwitch.disabled).toBe(true);
    expect(screen.getByText('This device or browser cannot draw the glass effect.')).toBeTruthy();
  });

  it('shows the running version and, on a wide screen, the release history as a dialog', () => {
    renderPanel(true);
    openSection('Version');
    expect(screen.getByText('v1.7.2 · October 25, 2026')).toBeTruthy();
    expect(screen.getByText('Runway wind analysis marks the favoured runway.')).toBeTruthy();

    const opener = screen.getByRole('button', { name: 'View all releases' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Release history' });
    const items = within(dialog).getAllByRole('listitem').filter((li) => li.classList.contains('ts-release-history__item'));
    expect(items).toHaveLength(17);
    expect(items[0].textContent).toContain('v1.7.2');
    expect(items[0].textContent).toContain('Current');
    expect(items.filter((li) => li.textContent?.includes('Current'))).toHaveLength(1);
    expect(within(items[3]).getByText('October 2, 2026')).toBeTruthy();
    expect(within(items[16]).getByText('Pre-release')).toBeTruthy();

    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Release history' })).toBeNull();
  });

  it('the release history dialog keeps focus inside until it closes, then gives it back', async () => {
    const user = userEvent.setup();
    renderPanel(true);
    openSection('Version');
    const opener = screen.getByRole('button', { name: 'View all releases' });
    await user.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Release history' });
    await waitFor(() => expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Close release history' })));
    for (let i = 0; i < 4; i++) {
      await user.tab();
      await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    }
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Release history' })).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it('on a narrow screen the release history is a sheet above the panel; closing it leaves the panel open', async () => {
    renderPanel(false);
    openSection('Version');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'View all releases' }));
    });
    const history = document.getElementById('appReleaseDetailsPanel')!;
    expect(history.className).toContain('is-open');
    expect(history.closest('[data-sheet-layer]')!.getAttribute('style')).toContain('z-index: 1020');
    await act(async () => {
      fireEvent.click(within(history).getByRole('button', { name: 'Close release history' }));
    });
    expect(history.className).toContain('is-closed');
    expect(document.getElementById('personalMobilePanel')!.className).toContain('is-open');
    expect(getPrimaryPanelStore('personal').getState().mobileOpen).toBe(true);
  });

  it('signs out at once: no session, closed panels, the sign-in screen', () => {
    tokenManager.setTokens(fakeJwt({ exp: Math.floor(Date.now() / 1000) + 3600, sub: 'p1' }), 'r1', 3600);
    act(() => useAppInitStore.getState().setRenderMode('app'));
    renderPanel(true);
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    });
    expect(tokenManager.getAccessToken()).toBeNull();
    expect(useAppInitStore.getState().renderMode).toBe('login');
    expect(getPrimaryPanelStore('personal').getState().desktopOpen).toBe(false);
  });
});
