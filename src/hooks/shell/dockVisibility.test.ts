import { describe, expect, it } from 'vitest';
import { dockView } from './dockVisibility';

const base = {
  hasMobileNonFullScreenPanelOpen: false,
  hasMobileFullScreenPanelOpen: false,
  scrolledDown: false,
  chartViewerOpen: false,
  assistHasContent: true,
};

describe('phone dock', () => {
  it.each([
    { name: 'no panel: bar and assist row', input: {}, expected: { visible: true, showAssistRow: true, showCloseButton: false } },
    { name: 'a sheet panel hides the dock', input: { hasMobileNonFullScreenPanelOpen: true }, expected: { visible: false, showAssistRow: true, showCloseButton: false } },
    { name: 'full screen: bar with close button, no assist row', input: { hasMobileFullScreenPanelOpen: true }, expected: { visible: true, showAssistRow: false, showCloseButton: true } },
    { name: 'full screen scrolled down hides it', input: { hasMobileFullScreenPanelOpen: true, scrolledDown: true }, expected: { visible: false, showAssistRow: false, showCloseButton: true } },
    { name: 'a stale scroll does not hide it without full screen', input: { scrolledDown: true }, expected: { visible: true, showAssistRow: true, showCloseButton: false } },
    { name: 'chart viewer open hides the assist row', input: { chartViewerOpen: true }, expected: { visible: true, showAssistRow: false, showCloseButton: false } },
    { name: 'empty assist row is hidden', input: { assistHasContent: false }, expected: { visible: true, showAssistRow: false, showCloseButton: false } },
  ])('$name', ({ input, expected }) => {
    expect(dockView({ ...base, ...input })).toEqual(expected);
  });
});
