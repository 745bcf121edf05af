// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { applyDefaultNightFilter, chartRasterOpacity } from './chartImageTheme';

describe('night rendering', () => {
  it.each([
    ['white paper turns black', [255, 255, 255], [0, 0, 0]],
    ['black ink turns light', [0, 0, 0], [230, 230, 230]],
    ['a red symbol stays red', [220, 38, 38], [255, 126, 126]],
  ])('%s', (_label, rgb, expected) => {
    const data = new Uint8ClampedArray([...rgb, 255]);
    applyDefaultNightFilter(data);
    const [r, g, b, a] = data;
    expect(a).toBe(255);
    expect([r, g, b].map((v, k) => Math.abs(v - expected[k]) <= 2)).toEqual([true, true, true]);
  });

  it('dims the map raster to 80 % of the setting at night', () => {
    expect(chartRasterOpacity(0.75, 'dark')).toBeCloseTo(0.6);
    expect(chartRasterOpacity(0.75, 'light')).toBe(0.75);
  });
});
