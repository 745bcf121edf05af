import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '../../../i18n';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { FloatingPanelProvider } from '../../common/sheet/FloatingPanelProvider';
import { MAP_ASSIST_SLOT_ID } from '../../shell/MobileFloatingNavigation';
import { ASSIST_CHILD_SHEET_ID, ASSIST_ROOT_SHEET_ID, ASSIST_TRAFFIC_SHEET_ID, MobileAssistControlPanel } from './MobileAssistControlPanel';

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

beforeEach(() => {
  const slot = document.createElement('div');
  slot.id = MAP_ASSIST_SLOT_ID;
  document.body.append(slot);
  useEnrouteMapStore.getState().setPreset('ifr_high');
});

afterEach(() => {
  cleanup();
  document.getElementById(MAP_ASSIST_SLOT_ID)?.remove();
  document.getElementById('ts-portal-root')?.remove();
});

const flush = () => act(async () => {});
const isOpen = (id: string) => document.getElementById(id)?.classList.contains('is-open') ?? false;
const row = () => within(screen.getByTestId('enroute-mobile-assist'));

function mount() {
  render(
    <FloatingPanelProvider>
      <MobileAssistControlPanel />
    </FloatingPanelProvider>,
  );
}

describe('phone map sheets', () => {
  it('open a row menu in the shared bottom sheet, with a handle and a backdrop that closes it', async () => {
    mount();
    fireEvent.click(row().getByRole('button', { name: 'Airspace' }));
    await flush();
    const sheet = document.getElementById(ASSIST_ROOT_SHEET_ID)!;
    expect(isOpen(ASSIST_ROOT_SHEET_ID)).toBe(true);
    expect(sheet.closest('#ts-portal-root')).not.toBeNull();
    expect(sheet.querySelector('[data-menu="airspace"]')).not.toBeNull();
    expect(within(sheet).getByRole('button', { name: 'Drag panel' })).toBeTruthy();
    // 0.7 of the layer: jsdom's layer height falls back to the window height
    expect(sheet.style.height).toBe(`${Math.round(window.innerHeight * 0.7)}px`);

    fireEvent.click(screen.getByRole('button', { name: 'Close panel' }));
    await flush();
    expect(isOpen(ASSIST_ROOT_SHEET_ID)).toBe(false);
  });

  it('More leads to child sheets and the Traffic sheet; closing the root closes them all', async () => {
    mount();
    fireEvent.click(row().getByRole('button', { name: 'More' }));
    await flush();
    const root = document.getElementById(ASSIST_ROOT_SHEET_ID)!;
    fireEvent.click(root.querySelector('[data-more-menu="geography"]')!);
    await flush();
    expect(isOpen(ASSIST_CHILD_SHEET_ID)).toBe(true);
    expect(document.getElementById(ASSIST_CHILD_SHEET_ID)!.querySelector('[data-menu="geography"]')).not.toBeNull();
    // the covered parent steps back
    expect(root.parentElement!.classList.contains('is-covered')).toBe(true);

    fireEvent.click(within(document.getElementById(ASSIST_CHILD_SHEET_ID)!).getByRole('button', { name: 'Close' }));
    await flush();
    expect(isOpen(ASSIST_CHILD_SHEET_ID)).toBe(false);
    expect(isOpen(ASSIST_ROOT_SHEET_ID)).toBe(true);

    const locate = root.querySelector('[data-tool="locate"]')!;
    fireEvent.click(locate);
    await flush();
    expect(isOpen(ASSIST_TRAFFIC_SHEET_ID)).toBe(true);
    expect(document.getElementById(ASSIST_TRAFFIC_SHEET_ID)!.style.height).toBe(`${Math.round(window.innerHeight * 0.4)}px`);
    expect(locate.getAttribute('aria-pressed')).toBe('true');

    fireEvent.click(within(root).getAllByRole('button', { name: 'Close' })[0]);
    await flush();
    expect([ASSIST_ROOT_SHEET_ID, ASSIST_TRAFFIC_SHEET_ID].map(isOpen)).toEqual([false, false]);
  });

  it('choosing a preset sets it and closes the sheet', async () => {
    mount();
    fireEvent.click(row().getByRole('button', { name: 'Map style' }));
    await flush();
    fireEvent.click(document.querySelector('[data-preset-id="satellite"]')!);
    await flush();
    expect(useEnrouteMapStore.getState().preset).toBe('satellite');
    expect(isOpen(ASSIST_ROOT_SHEET_ID)).toBe(false);
  });
});
