import { describe, expect, it } from 'vitest';
import type { SearchItem } from '../../services/search/searchItem';
import { searchResultFeatures, selectionMapAction } from './SearchResultMapHost';

const item = (type: SearchItem['type'], coord: SearchItem['coord']): SearchItem => ({
  id: `${type}:x`,
  type,
  title: 'X',
  subtitle: '',
  description: '',
  colorClassName: '',
  coord,
  raw: {},
});
const here = { lat: 31.2, lon: 121.3 };

describe('selecting an item moves the map', () => {
  it.each([
    ['airway point after a location search', item('airway', here), 'coordinate', null, null],
    ['airway point after a typed search', item('airway', here), 'text', null, { center: here, zoom: 8.8, duration: 500 }],
    ['airport', item('airport', here), 'coordinate', here, { center: here, zoom: 9.8, duration: 480 }],
    ['pilot: no marker, its pop-up shows it', item('pilot', here), 'text', null, { center: here, zoom: 9.8, duration: 480 }],
    ['item without position', item('vor', null), 'text', null, null],
  ] as const)('%s', (_case, selected, mode, marker, flyTo) => {
    expect(selectionMapAction(selected, mode)).toEqual({ marker, flyTo });
  });
});

describe('location search features', () => {
  it('has the circle, one point per located item with its type, and the centre', () => {
    const data = searchResultFeatures([item('airport', here), item('vor', null), item('pilot', { lat: 31, lon: 121 })], { lat: 31.1, lon: 121.2 }, 25);
    expect(data.features.map((f) => f.properties)).toEqual([
      { kind: 'radius' },
      { id: 'airport:x', resultType: 'airport' },
      { id: 'pilot:x', resultType: 'pilot' },
      { kind: 'center' },
    ]);
    const ring = (data.features[0].geometry as { coordinates: number[][][] }).coordinates[0];
    expect(ring).toHaveLength(65);
  });
});
