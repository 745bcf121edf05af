import { describe, expect, it } from 'vitest';
import { formatMetres, formatVisibility } from './visibilityParser';

describe('visibility display', () => {
  it.each([
    [undefined, '—'],
    [null, '—'],
    ['   ', '—'],
    [Number.NaN, '—'],
    [5, '5 km'],
    ['10+', '10+ km'],
    ['10+km', '10+ km'],
    ['6 km', '6 km'],
    ['6km', '6 km'],
    ['6 KM', '6 km'],
    ['5', '5 km'],
    ['2.5', '2.5 km'],
    ['0800', '800 m'],
    ['1200', '1.2 km'],
    ['9999', '≥10 km'],
    ['1/2SM', '805 m'],
    ['1 1/2SM', '2.4 km'],
    ['P6SM', '>9.7 km'],
    ['M1/4SM', '<402 m'],
    ['1/3SM', '536 m'],
    ['2/3SM', '1.1 km'],
    ['10SM', '16.1 km'],
    ['3+ sm', '>4.8 km'],
    ['1/0SM', '1/0SM'],
    ['haze', 'haze'],
  ])('%j shows as %j', (input, shown) => {
    expect(formatVisibility(input)).toBe(shown);
  });

  it.each([
    [999.6, null, '1 km'],
    [9950, null, '10 km'],
    [9949, null, '9.9 km'],
    [5000, 'more', '>5 km'],
    [400, 'less', '<400 m'],
  ] as const)('%d m with qualifier %s reads %j', (metres, qualifier, shown) => {
    expect(formatMetres(metres, qualifier)).toBe(shown);
  });
});
