import { describe, expect, it } from 'vitest';
import { scrollEdges } from './useScrollEdges';

describe('scrollEdges', () => {
  it.each([
    ['content fits', 0, 300, 300, { start: false, end: false }],
    ['at the start of a wider row', 0, 300, 520, { start: false, end: true }],
    ['in the middle', 120, 300, 520, { start: true, end: true }],
    ['at the end', 220, 300, 520, { start: true, end: false }],
    ['sub-pixel slack at the end is no hidden content', 219.4, 300, 520, { start: true, end: false }],
  ])('%s', (_name, scrollLeft, clientWidth, scrollWidth, expected) => {
    expect(scrollEdges(scrollLeft, clientWidth, scrollWidth)).toEqual(expected);
  });
});
