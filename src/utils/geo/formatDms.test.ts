import { describe, expect, it } from 'vitest';
import { formatLatitudeDms, formatLongitudeDms } from './formatDms';

describe('formatDms', () => {
  it.each([
    [39.9999999, formatLatitudeDms, `40°00'00" N`],
    [39.99999, formatLatitudeDms, `40°00'00" N`],
    [31.1434, formatLatitudeDms, `31°08'36" N`],
    [-33.9461, formatLatitudeDms, `33°56'46" S`],
    [121.805214, formatLongitudeDms, `121°48'19" E`],
    [-0.5, formatLongitudeDms, `0°30'00" W`],
    [0, formatLatitudeDms, `0°00'00" N`],
    [10.0166666, formatLatitudeDms, `10°01'00" N`],
    ['31.5', formatLatitudeDms, `31°30'00" N`],
  ] as const)('%s → %s', (value, format, expected) => {
    expect(format(value)).toBe(expected);
  });

  it.each([NaN, Infinity, null, undefined, '', 'abc'])('shows -- for %s', (value) => {
    expect(formatLatitudeDms(value)).toBe('--');
  });
});
