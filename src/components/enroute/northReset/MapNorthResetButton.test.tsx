import { act, cleanup, render, screen } from '@testing-library/react';
import type { Map as MapLibreMap } from 'maplibre-gl';
import { Profiler } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { isOffAxis, MapNorthResetButton } from './MapNorthResetButton';

describe('north reset visibility', () => {
  it.each([
    [0, 0, false],
    [0.4, 0.5, false],
    [0.54, 0, false],
    [0.6, 0, true],
    [-0.6, 0, true],
    [0, 0.74, false],
    [0, 0.76, true],
  ])('bearing %d, pitch %d: %s', (bearing, pitch, shown) => {
    expect(isOffAxis(bearing, pitch)).toBe(shown);
  });
});

describe('north reset button on a moving map', () => {
  afterEach(() => {
    cleanup();
    useEnrouteMapStore.getState().setMap(null);
  });

  it('re-renders only when the rounded view changes, not on every move frame', () => {
    const listeners = new Set<() => void>();
    const view = { bearing: 0, pitch: 0 };
    const map = {
      getBearing: () => view.bearing,
      getPitch: () => view.pitch,
      on: (_event: string, f: () => void) => listeners.add(f),
      off: (_event: string, f: () => void) => listeners.delete(f),
    } as unknown as MapLibreMap;
    useEnrouteMapStore.getState().setMap(map);
    let renders = 0;
    render(
      <Profiler id="reset" onRender={() => (renders += 1)}>
        <MapNorthResetButton />
      </Profiler>,
    );
    const move = (bearing: number) =>
      act(() => {
        view.bearing = bearing;
        for (const f of listeners) f();
      });
    const before = renders;
    for (let i = 0; i < 30; i++) move(0.01 * (i % 3));
    expect(renders).toBe(before);
    move(12);
    expect(renders).toBe(before + 1);
    expect(screen.getByTestId('map-north-reset').className).toContain('is-visible');
  });
});
