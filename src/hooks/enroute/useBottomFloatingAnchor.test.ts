import { describe, expect, it } from 'vitest';
import { computeBottomFloatingAnchor } from './useBottomFloatingAnchor';
import { canStartToolbarDrag, decideToolbarFit } from './useToolbarFit';

describe('toolbar placement', () => {
  // viewport, left inset, tablet-up, ratio → available, mode, max width
  it.each([
    [1280, 48, true, 1, 1192, 'full', 1192],
    [1068, 48, true, 1, 980, 'full', 980],
    [1067, 48, true, 1, 979, 'compact', 880],
    [1280, 408, true, 1, 832, 'compact', 832],
    [848, 48, true, 1, 760, 'iconOnly', 760],
    [849, 48, true, 1, 761, 'compact', 761],
    [1920, 48, true, 1, 1832, 'full', 1200],
    [1920, 48, true, 0.5, 1832, 'full', 916],
    [390, 0, false, 1, 366, 'iconOnly', 366],
    [30, 0, false, 1, 6, 'iconOnly', 6],
  ] as const)('%i px wide, inset %i, tablet %s, ratio %s', (viewport, inset, tablet, ratio, available, mode, max) => {
    const anchor = computeBottomFloatingAnchor(viewport, inset, tablet, { widthRatio: ratio });
    expect(anchor).toMatchObject({ availableWidthPx: available, displayMode: mode, maxWidthPx: max, showLabels: mode === 'full' });
  });

  it('never reports a negative width', () => {
    expect(computeBottomFloatingAnchor(10, 0, false).availableWidthPx).toBe(0);
  });
});

describe('toolbar fit', () => {
  // labelled width, icon-only width, available, labels allowed → labels, scrolling, content max
  it.each([
    [900, 400, 1192, true, true, false, 1176],
    [1168, 400, 1192, true, true, false, 1176],
    [1169, 400, 1192, true, false, false, 1176],
    [900, 400, 1192, false, false, false, 1176],
    [900, 400, 300, true, false, true, 284],
    [900, 272, 200, false, false, false, 280],
    [900, 273, 200, false, false, true, 280],
    [1500, 1300, 1900, true, false, true, 1200],
  ] as const)('labelled %i, icons %i in %i (labels allowed %s)', (labelled, icons, available, allowed, labels, scrollable, contentMax) => {
    expect(decideToolbarFit(labelled, icons, available, allowed)).toEqual({ showLabels: labels, scrollable, contentMaxPx: contentMax });
  });
});

describe('toolbar drag start', () => {
  const toolbar = document.createElement('div');
  toolbar.innerHTML = `
    <span id="gap"></span>
    <button id="button"><svg><path id="icon-in-button"/></svg></button>
    <a id="link" href="#">x</a>
    <input id="input" />
    <div data-toolbar-no-drag><span id="marked-child"></span></div>
    <span class="ts-enroute-tb-sep" id="separator"></span>`;
  document.body.append(toolbar);
  const at = (id: string) => toolbar.querySelector(`#${id}`);

  it.each([
    ['gap', true],
    ['separator', true],
    ['button', false],
    ['icon-in-button', false],
    ['link', false],
    ['input', false],
    ['marked-child', false],
  ])('from %s: %s', (id, allowed) => {
    expect(canStartToolbarDrag(at(id))).toBe(allowed);
  });

  it('not from something that is not an element', () => {
    expect(canStartToolbarDrag(null)).toBe(false);
    expect(canStartToolbarDrag(document)).toBe(false);
  });
});
