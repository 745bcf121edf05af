import { describe, expect, it } from 'vitest';
import { isMapPagePath } from './MobileFloatingNavigation';

describe('isMapPagePath', () => {
  it.each([
    ['/', true],
    ['/index.html', true], // the desktop host loads the page by its file name
    ['/enroute', true],
    ['/app/enroute/map', true],
    ['/developer.html', false],
    ['/index.html/extra', false],
    ['/jeppesen-admin.html', false],
  ])('%s → %s', (path, expected) => {
    expect(isMapPagePath(path)).toBe(expected);
  });
});
