import { describe, expect, it } from 'vitest';
import { isOffAxis } from './MapNorthResetButton';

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
