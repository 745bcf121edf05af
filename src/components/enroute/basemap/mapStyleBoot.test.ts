import type { Map as MapLibreMap, StyleSpecification } from 'maplibre-gl';
import { describe, expect, it, vi } from 'vitest';
import { MapStyleBoot } from './mapStyleBoot';

/** Fires `style.load`, or a style-level `error`, right after setStyle. */
function eventMap(outcome: () => 'load' | 'error' | 'tile-error-then-load') {
  const handlers = new Map<string, Set<(e: unknown) => void>>();
  const emit = (name: string, e: unknown = {}) => handlers.get(name)?.forEach((h) => h(e));
  return {
    on: (name: string, h: (e: unknown) => void) => handlers.set(name, (handlers.get(name) ?? new Set()).add(h)),
    off: (name: string, h: (e: unknown) => void) => handlers.get(name)?.delete(h),
    setStyle: vi.fn(() => {
      const o = outcome();
      queueMicrotask(() => {
        if (o === 'error') emit('error', { error: new Error('style broken') });
        else {
          if (o === 'tile-error-then-load') emit('error', { error: new Error('404'), sourceId: 'enroute', tile: {} });
          emit('style.load');
        }
      });
    }),
  };
}

const STYLE = { version: 8, sources: {}, layers: [] } as StyleSpecification;

function boot(map: ReturnType<typeof eventMap>, fetchStyle: () => Promise<StyleSpecification>) {
  const sleeps: number[] = [];
  const deps = {
    fetchStyle: vi.fn(fetchStyle),
    loadImages: vi.fn(async () => []),
    sleep: vi.fn(async (ms: number) => void sleeps.push(ms)),
    onLoading: vi.fn(),
    onLoaded: vi.fn(),
    onFailed: vi.fn(),
  };
  return { boot: new MapStyleBoot(map as unknown as MapLibreMap, deps), deps, sleeps };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('map style boot', () => {
  it('fails after three attempts 700 and 1400 ms apart, and Retry starts a fresh budget', async () => {
    const { boot: b, deps, sleeps } = boot(eventMap(() => 'load'), () => Promise.reject(new Error('offline')));
    b.start();
    for (let i = 0; i < 10; i++) await settle();
    expect(deps.fetchStyle).toHaveBeenCalledTimes(3);
    expect(sleeps).toEqual([700, 1400]);
    expect(deps.onFailed).toHaveBeenCalledTimes(1);
    expect(deps.onLoaded).not.toHaveBeenCalled();
    deps.fetchStyle.mockImplementation(() => Promise.resolve(STYLE));
    b.start();
    for (let i = 0; i < 10; i++) await settle();
    expect(deps.fetchStyle).toHaveBeenCalledTimes(4);
    expect(deps.onLoaded).toHaveBeenCalledTimes(1);
    b.start();
    await settle();
    expect(deps.fetchStyle).toHaveBeenCalledTimes(4);
  });

  it('a style-level error fails the attempt; a tile error does not', async () => {
    let call = 0;
    const { boot: b, deps } = boot(eventMap(() => (++call === 1 ? 'error' : 'tile-error-then-load')), () => Promise.resolve(STYLE));
    b.start();
    for (let i = 0; i < 10; i++) await settle();
    expect(deps.fetchStyle).toHaveBeenCalledTimes(2);
    expect(deps.onLoaded).toHaveBeenCalledTimes(1);
    expect(deps.onFailed).not.toHaveBeenCalled();
  });

  it('does nothing after disposal', async () => {
    let release: (s: StyleSpecification) => void = () => {};
    const { boot: b, deps } = boot(eventMap(() => 'load'), () => new Promise((r) => (release = r)));
    b.start();
    b.dispose();
    release(STYLE);
    for (let i = 0; i < 5; i++) await settle();
    expect(deps.onLoaded).not.toHaveBeenCalled();
    expect(deps.onFailed).not.toHaveBeenCalled();
  });
});
