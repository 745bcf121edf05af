import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { Map as MapLibreMap } from 'maplibre-gl';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { MapCreditControl } from './MapCreditControl';

/** A map with a basemap layer and a hidden imagery layer, emitting the events the credit line follows. */
function fakeMap() {
  const hidden = new Set(['satellite-imagery']);
  const layers: Record<string, string> = { water: 'basemap', 'satellite-imagery': 'satellite' };
  const sources: Record<string, string> = { basemap: 'Natural Earth; synthetic terrain and demo aviation data, not for navigation', satellite: 'Synthetic imagery' };
  const handlers = new Map<string, Set<(event: object) => void>>();
  const map = {
    getLayersOrder: () => Object.keys(layers),
    getLayer: (id: string) => ({ source: layers[id] }),
    getLayoutProperty: (id: string) => (hidden.has(id) ? 'none' : 'visible'),
    getSource: (id: string) => ({ attribution: sources[id] }),
    getTerrain: () => null,
    on: (type: string, f: (event: object) => void) => handlers.set(type, (handlers.get(type) ?? new Set()).add(f)),
    off: (type: string, f: (event: object) => void) => handlers.get(type)?.delete(f),
    emit: (type: string, event: object = {}) => handlers.get(type)?.forEach((f) => f({ type, ...event })),
    show: (id: string) => hidden.delete(id),
  };
  return map;
}

function screenWidth(width: number) {
  vi.stubGlobal('innerWidth', width);
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: width >= 768, media: query, addEventListener: () => {}, removeEventListener: () => {} }));
}

beforeAll(async () => {
  await i18n.changeLanguage('zh-CN');
});

afterEach(() => {
  cleanup();
  useEnrouteMapStore.getState().setMap(null);
});

describe('MapCreditControl', () => {
  it('credits what the map draws, in the interface language, and follows layers switched on', async () => {
    screenWidth(1280);
    const map = fakeMap();
    useEnrouteMapStore.getState().setMap(map as unknown as MapLibreMap);
    render(<MapCreditControl />);
    const line = screen.getByText(/Natural Earth/);
    expect(line.textContent).toBe(`MapLibre · Natural Earth · ${i18n.t('enroute.credits.demoData')}`);

    // tile arrivals do not re-read the style; a style change does, once per frame
    map.show('satellite-imagery');
    act(() => map.emit('sourcedata', { dataType: 'source', sourceDataType: 'content' }));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(line.textContent).not.toContain(i18n.t('enroute.credits.syntheticImagery'));
    act(() => map.emit('styledata', { dataType: 'style' }));
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(screen.getByText(/Natural Earth/).textContent).toContain(i18n.t('enroute.credits.syntheticImagery'));
  });

  it.each([
    ['a phone', 390],
    ['a tablet too narrow for the toolbar labels beside it', 900],
  ])('starts folded on %s, opens from its button and folds when the map is dragged', (_name, width) => {
    screenWidth(width);
    const map = fakeMap();
    useEnrouteMapStore.getState().setMap(map as unknown as MapLibreMap);
    render(<MapCreditControl />);
    const button = screen.getByRole('button', { name: i18n.t('enroute.credits.title') });
    expect(button.getAttribute('aria-expanded')).toBe('false');
    expect(screen.queryByText(/Natural Earth/)).toBeNull();
    fireEvent.click(button);
    expect(screen.getByText(/Natural Earth/)).toBeTruthy();
    act(() => map.emit('dragstart'));
    expect(screen.queryByText(/Natural Earth/)).toBeNull();
  });
});
