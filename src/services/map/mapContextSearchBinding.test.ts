import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { subscribeAppEvent } from '../events/appCustomEvents';
import { installMapContextSearchBinding, type ContextSearchClock } from './mapContextSearchBinding';

type Handler = (event: unknown) => void;

/** A map with event handlers and a flat projection (0.01° per pixel), and a hand-driven clock. */
function setup() {
  const handlers = new Map<string, Handler>();
  const map = {
    on: (name: string, handler: Handler) => handlers.set(name, handler),
    off: (name: string) => handlers.delete(name),
    getCanvas: () => ({ clientWidth: 800, clientHeight: 600 }),
    project: ([lng, lat]: [number, number]) => ({ x: lng * 100, y: -lat * 100 }),
    unproject: ([x, y]: [number, number]) => ({ lng: x / 100, lat: -y / 100 }),
  };
  let now = 10_000;
  const timers: { at: number; fn: () => void; live: boolean }[] = [];
  const clock: ContextSearchClock = {
    now: () => now,
    setTimeout: (fn, ms) => {
      const t = { at: now + ms, fn, live: true };
      timers.push(t);
      return t as never;
    },
    clearTimeout: (t) => {
      (t as unknown as { live: boolean }).live = false;
    },
  };
  const advance = (ms: number) => {
    now += ms;
    for (const t of timers) if (t.live && t.at <= now) {
      t.live = false;
      t.fn();
    }
  };
  const stop = installMapContextSearchBinding(map as never, clock);
  const fire = (name: string, event: unknown) => handlers.get(name)?.(event);
  return { handlers, advance, stop, fire };
}

const mouse = (lng: number, lat: number) => ({ lngLat: { lng, lat }, preventDefault() {}, originalEvent: { preventDefault() {} } });
const touch = (fingers: number, x: number, y = 0) => ({ lngLat: { lng: 121.8, lat: 31.1 }, point: { x, y }, originalEvent: { touches: { length: fingers } } });

describe('map context search', () => {
  const searches: unknown[] = [];
  let dismissals = 0;
  const stops: (() => void)[] = [];
  beforeEach(() => {
    searches.length = 0;
    dismissals = 0;
    stops.push(subscribeAppEvent('ts-map-context-search', (d) => searches.push(d)));
    stops.push(subscribeAppEvent('ts-map-context-search-dismiss', () => dismissals++));
  });
  afterEach(() => stops.splice(0).forEach((s) => s()));

  it('searches on right click with the screen radius, at most once per 800 ms', () => {
    const { fire, advance } = setup();
    fire('contextmenu', mouse(121.8, 31.1));
    advance(799);
    fire('contextmenu', mouse(120, 30));
    advance(1);
    fire('contextmenu', mouse(120, 30));
    expect(searches).toHaveLength(2);
    expect(searches[0]).toMatchObject({ lat: 31.1, lon: 121.8 });
    expect((searches[0] as { radiusNm: number }).radiusNm).toBeGreaterThan(2);
  });

  it('ignores clicks for 320 ms after a search, then dismisses', () => {
    const { fire, advance } = setup();
    fire('contextmenu', mouse(121.8, 31.1));
    advance(319);
    fire('click', {});
    expect(dismissals).toBe(0);
    advance(1);
    fire('click', {});
    expect(dismissals).toBe(1);
  });

  it.each([
    ['held still', [] as [string, unknown][], 1],
    ['moved 12 px', [['touchmove', touch(1, 12)]] as [string, unknown][], 1],
    ['moved 13 px', [['touchmove', touch(1, 13)]] as [string, unknown][], 0],
    ['second finger', [['touchmove', touch(2, 0)]] as [string, unknown][], 0],
    ['lifted', [['touchend', {}]] as [string, unknown][], 0],
    ['cancelled', [['touchcancel', {}]] as [string, unknown][], 0],
  ])('long press %s → %d searches', (_case, between, expected) => {
    const { fire, advance } = setup();
    fire('touchstart', touch(1, 0));
    advance(300);
    for (const [name, event] of between) fire(name, event);
    advance(250);
    expect(searches).toHaveLength(expected);
  });

  it('does not start a long press with two fingers, and unbinds everything', () => {
    const { fire, advance, stop, handlers } = setup();
    fire('touchstart', touch(2, 0));
    advance(600);
    expect(searches).toHaveLength(0);
    stop();
    expect(handlers.size).toBe(0);
  });
});
