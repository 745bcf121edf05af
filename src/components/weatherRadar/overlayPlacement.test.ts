import { describe, expect, it } from 'vitest';
import { placeOverToolbar } from './overlayPlacement';

describe('the weather overlay over the toolbar', () => {
  it.each([
    // toolbar width, band start, band width → left, width
    { name: 'takes the toolbar width, centred like it', toolbar: 600, bandLeft: 20, band: 1240, left: 340, width: 600 },
    { name: 'is at least 280 px wide', toolbar: 200, bandLeft: 20, band: 1240, left: 500, width: 280 },
    { name: 'moves right of an open panel with the band', toolbar: 600, bandLeft: 460, band: 800, left: 560, width: 600 },
    { name: 'never starts left of the band', toolbar: 200, bandLeft: 460, band: 200, left: 460, width: 280 },
  ])('$name', ({ toolbar, bandLeft, band, left, width }) => {
    expect(placeOverToolbar(toolbar, bandLeft, band)).toEqual({ leftPx: left, widthPx: width });
  });
});
