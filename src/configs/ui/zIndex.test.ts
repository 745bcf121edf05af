import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { sheetDepthStepZ, zIndex, zIndexVariableName, type ZIndexLayer } from './zIndex';

describe('stacking table', () => {
  it('the style-sheet variables hold the same numbers as the table', () => {
    const css = readFileSync(resolve(__dirname, 'zIndex.css'), 'utf8');
    const declared = Object.fromEntries([...css.matchAll(/(--ts-z-[a-z-]+):\s*(\d+);/g)].map((m) => [m[1], Number(m[2])]));
    const expected = Object.fromEntries(Object.entries(zIndex).map(([layer, value]) => [zIndexVariableName(layer as ZIndexLayer), value]));
    expect(declared).toEqual(expected);
  });

  it('keeps the layers in order and leaves room for stacked sheets', () => {
    const values = Object.values(zIndex);
    expect([...values].sort((a, b) => a - b)).toEqual(values);
    const deepSheet = zIndex.sheet + 10 * sheetDepthStepZ;
    expect(deepSheet).toBeLessThan(zIndex.popover);
    expect(zIndex.panelSheet + 4 * sheetDepthStepZ).toBeLessThan(zIndex.sheet);
    expect(zIndex.panelSheetFullScreen).toBeGreaterThan(zIndex.mapToolbar);
    expect(zIndex.mobileDock).toBeGreaterThan(zIndex.panelSheetFullScreen);
  });
});
