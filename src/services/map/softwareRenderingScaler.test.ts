import type { Map as MapLibreMap } from 'maplibre-gl';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bindSoftwareRenderingScaler, isSoftwareRendererName, MOVING_RESOLUTION_SCALE, SETTLE_MS } from './softwareRenderingScaler';

describe('software renderer names', () => {
  it.each([
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', true],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', true],
    ['Microsoft Basic Render Driver', true],
    ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0)', false],
    ['Apple M2', false],
    [null, false],
  ])('%s', (name, software) => {
    expect(isSoftwareRendererName(name)).toBe(software);
  });
});

/** Enough of a map to drive the scaler: events, a moving flag and the pixel ratio, which resizes like the real one. */
function fakeMap() {
  const listeners = new Map<string, Set<() => void>>();
  const state = { moving: false, ratio: 1 };
  const fire = (event: string) => listeners.get(event)?.forEach((f) => f());
  const map = {
    on: (event: string, f: () => void) => listeners.set(event, (listeners.get(event) ?? new Set()).add(f)),
    off: (event: string, f: () => void) => listeners.get(event)?.delete(f),
    isMoving: () => state.moving,
    setPixelRatio: vi.fn((ratio: number) => {
      state.ratio = ratio;
      // a resize at rest announces a movement of its own
      if (!state.moving) ['movestart', 'move', 'resize', 'moveend'].forEach(fire);
    }),
    getCanvas: () => document.createElement('canvas'),
  };
  const move = () => {
    state.moving = true;
    fire('movestart');
  };
  const stop = () => {
    state.moving = false;
    fire('moveend');
  };
  return { map: map as unknown as MapLibreMap & typeof map, state, fire, move, stop, listeners };
}

describe('resolution while the map moves', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.stubGlobal('devicePixelRatio', 2);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('halves the resolution for a movement and restores it once the view has settled', () => {
    const m = fakeMap();
    bindSoftwareRenderingScaler(m.map, 'SwiftShader');
    m.move();
    expect(m.state.ratio).toBe(2 * MOVING_RESOLUTION_SCALE);
    m.stop();
    // the next movement starts before the view settles: no switch back and forth
    vi.advanceTimersByTime(SETTLE_MS - 1);
    m.move();
    m.stop();
    vi.advanceTimersByTime(SETTLE_MS - 1);
    expect(m.map.setPixelRatio).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(m.state.ratio).toBe(2);
    expect(m.map.setPixelRatio).toHaveBeenCalledTimes(2);
    // the restoring resize's own movement events do not start another round
    vi.advanceTimersByTime(SETTLE_MS * 4);
    expect(m.map.setPixelRatio).toHaveBeenCalledTimes(2);
  });

  it('leaves resizes and jumps alone, and does nothing on a graphics card', () => {
    const soft = fakeMap();
    bindSoftwareRenderingScaler(soft.map, 'SwiftShader');
    soft.fire('movestart');
    soft.fire('moveend');
    vi.advanceTimersByTime(SETTLE_MS * 2);
    expect(soft.map.setPixelRatio).not.toHaveBeenCalled();

    const card = fakeMap();
    bindSoftwareRenderingScaler(card.map, 'ANGLE (NVIDIA GeForce RTX 3060)');
    card.move();
    expect(card.listeners.get('movestart')).toBeUndefined();
    expect(card.map.setPixelRatio).not.toHaveBeenCalled();
  });

  it('unbinding mid-movement restores the full resolution', () => {
    const m = fakeMap();
    const unbind = bindSoftwareRenderingScaler(m.map, 'llvmpipe');
    m.move();
    m.state.moving = false;
    unbind();
    expect(m.state.ratio).toBe(2);
    m.move();
    expect(m.state.ratio).toBe(2);
  });
});
