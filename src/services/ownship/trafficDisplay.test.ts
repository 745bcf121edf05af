import { describe, expect, it } from 'vitest';
import { formatTrafficAltitudeLabel } from '../../utils/ownship/formatTrafficAltitudeLabel';
import { preprocessTrackData } from '../../utils/enroute/preprocessTrackData';
import { resolveOwnshipPilot } from '../../utils/ownship/resolveOwnshipPilot';
import { trackColorForAltitude } from './thresholdColorGenerator';
import { trackSegments } from './trackSegments';

describe('altitude labels', () => {
  it.each([
    [11450, 10000, '+15'], [9960, 10000, '+00'], [9750, 10000, '-2'], [10050, 10000, '+1'], [9950, 10000, '+00'],
    [12345.6, undefined, '12346 ft'], [undefined, undefined, '---'], [Number.NaN, undefined, '---'], [undefined, 500, '-5'],
  ])('%s ft with the own aircraft at %s ft reads %s', (altitude, own, label) => expect(formatTrafficAltitudeLabel(altitude, own)).toBe(label));
});

describe('track colours', () => {
  it.each([
    [0, '#0046a9'], [250, '#0046a9'], [251, '#004cad'], [19700, '#00db99'], [35000, '#a9e518'], [46000, '#ffd100'],
    [100000, '#ffc300'], [100001, '#01dbe3'], [Number.NaN, '#01dbe3'], ['35000', '#01dbe3'],
  ])('%s ft is %s', (altitude, colour) => expect(trackColorForAltitude(altitude)).toBe(colour));
});

describe('own aircraft', () => {
  const pilots = [{ callsign: 'CES1', cid: 7 }, { callsign: 'CCA2', cid: 8 }];
  it.each([
    ['7', 'CCA2', 'CES1'],
    [' 8 ', null, 'CCA2'],
    ['9', 'CCA2', 'CCA2'],
    ['', ' CES1 ', 'CES1'],
    ['9', null, undefined],
  ])('user %j with callsign %j flies %s', (user, callsign, expected) => {
    expect(resolveOwnshipPilot(pilots, user, callsign)?.callsign).toBe(expected);
  });
});

describe('tracks', () => {
  it('drops broken and null-island points and unwraps across the antimeridian', () => {
    expect(preprocessTrackData([[-0.02, 0.05], [179.5, 10], 'x', [null, 1], [-179.5, 10.5]])).toEqual([[179.5, 10], [180.5, 10.5]]);
  });

  it('colours each segment by its first point, falling back to the last known altitude', () => {
    const collection = trackSegments({
      callsign: 'CES1',
      altitude: 9000,
      tracks: [{ Lon: 121, Lat: 31 }, { Lon: -0.02, Lat: 0.05 }, { Lon: 121.5, Lat: 31.5 }, { Lon: 122, Lat: 32 }],
      statics: [{ Altitude: 200 }, { Altitude: 300 }, { Altitude: 35000 }],
    });
    expect(collection.features.map((f) => [f.properties.color, f.geometry.coordinates])).toEqual([
      ['#0046a9', [[121, 31], [121.5, 31.5]]],
      ['#a9e518', [[121.5, 31.5], [122, 32]]],
    ]);
    expect(trackSegments({ tracks: [{ Lon: 1, Lat: 1 }] }).features).toEqual([]);
  });
});
