// A wind file, a map and canvases just real enough for the wind layer, for its tests and benchmark.
import { WindLayerManager } from '../WindLayerManager';

/** A global 1° wind file with the same (u, v) everywhere, or a function of latitude. */
export function windFile(u: (lat: number) => number, v: (lat: number) => number, header: Record<string, number> = {}) {
  const nx = 360;
  const ny = 181;
  const rows = Array.from({ length: ny }, (_, r) => 90 - r);
  const h = { nx, ny, lo1: 0, la1: 90, dx: 1, dy: 1, ...header };
  return [
    { header: { ...h, parameterNumber: 2 }, data: rows.flatMap((lat) => Array<number>(nx).fill(u(lat))) },
    { header: { ...h, parameterNumber: 3 }, data: rows.flatMap((lat) => Array<number>(nx).fill(v(lat))) },
  ];
}

/** Enough of a map for the wind layer: Web Mercator at a zoom over a W × H view. */
export function fakeMap(zoom: number, center = { lng: 0, lat: 0 }, width = 1000, height = 784) {
  const world = 512 * 2 ** zoom;
  const mx = (lon: number) => ((lon + 180) / 360) * world;
  const my = (lat: number) => ((1 - Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360)) / Math.PI) / 2) * world;
  const ox = mx(center.lng) - width / 2;
  const oy = my(center.lat) - height / 2;
  const children: unknown[] = [];
  return {
    getZoom: () => zoom,
    getCenter: () => center,
    getContainer: () => ({ clientWidth: width, clientHeight: height, appendChild: (c: unknown) => children.push(c) }),
    project: ([lon, lat]: [number, number]) => ({ x: mx(lon) - ox, y: my(lat) - oy }),
    unproject: ([x, y]: [number, number]) => {
      const lon = ((x + ox) / world) * 360 - 180;
      const n = Math.PI * (1 - (2 * (y + oy)) / world);
      return { lng: lon, lat: (Math.atan(Math.sinh(n)) * 180) / Math.PI };
    },
    addSource: () => {},
    addLayer: () => {},
    getSource: () => undefined,
    getLayer: () => undefined,
    getStyle: () => ({ layers: [] }),
    on: () => {},
    off: () => {},
    triggerRepaint: () => {},
    children,
  };
}

function fakeCanvas() {
  const calls: string[] = [];
  const context = new Proxy(
    {},
    {
      get: (_t, name) =>
        name === 'createImageData'
          ? (w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) })
          : name === 'createLinearGradient'
            ? () => ({ addColorStop: () => {} })
            : (...args: unknown[]) => calls.push(`${String(name)}(${args.length})`),
      set: () => true,
    },
  );
  return { canvas: { width: 0, height: 0, style: {}, dataset: {}, setAttribute: () => {}, remove: () => {}, getContext: () => context }, calls };
}

export function seeded(seed: number) {
  return () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
}

export function windManager(zoom: number, file: unknown, center?: { lng: number; lat: number }) {
  const map = fakeMap(zoom, center);
  const wind = new WindLayerManager(map as never, 14, { random: seeded(11), createCanvas: () => fakeCanvas().canvas as never, requestFrame: () => 0, cancelFrame: () => {} });
  return { map, wind, ready: wind.ensureLoaded(async () => file) };
}

