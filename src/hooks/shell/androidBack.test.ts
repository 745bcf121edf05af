import { describe, expect, it } from 'vitest';
import { decideAndroidBack, isAndroidUserAgent } from './androidBack';

const dispatchFullScreen = { panelId: 'dispatch', sheetId: 'dispatchMobilePanel' };

describe('android back gesture', () => {
  it.each([
    { name: 'full-screen panel on top leaves full screen', top: 'dispatchMobilePanel', full: dispatchFullScreen, viewer: false, expected: { kind: 'leaveFullScreen', panelId: 'dispatch' } },
    { name: 'child sheet over a full-screen panel closes', top: 'pinboard-mobile-panel', full: dispatchFullScreen, viewer: false, expected: { kind: 'closeTopSheet' } },
    { name: 'ordinary sheet closes', top: 'airportMobilePanel', full: null, viewer: true, expected: { kind: 'closeTopSheet' } },
    { name: 'no sheet, chart viewer open: viewer closes', top: null, full: null, viewer: true, expected: { kind: 'closeChartViewer' } },
    { name: 'nothing to close', top: null, full: null, viewer: false, expected: { kind: 'none' } },
  ])('$name', ({ top, full, viewer, expected }) => {
    expect(decideAndroidBack({ topSheetId: top, fullScreenPanel: full, chartViewerOpen: viewer })).toEqual(expected);
  });

  it.each([
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36', true],
    ['Mozilla/5.0 (Linux; ANDROID 9)', true],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/126', false],
    [undefined, false],
  ])('user agent %s is Android: %s', (agent, expected) => {
    expect(isAndroidUserAgent(agent)).toBe(expected);
  });
});
