import { describe, expect, it } from 'vitest';
import { LAYER_GROUPS } from '../../configs/map/enrouteLayerGroups';
import type { StyleInputs } from './enrouteMapStyleSync';
import { applyEnrouteStyle } from './enrouteMapStyleSync';
import { FakeMap } from '../../utils/map/testing/fakeMap';
import servedStyle from '../../utils/map/testing/servedStyle.json';

const ALL_IDS = Object.values(LAYER_GROUPS).flat();
const inputs = (over: Partial<StyleInputs> = {}): StyleInputs => ({
  theme: 'light',
  preset: 'ifr_high',
  overrides: {},
  airportCategories: { ifr: true, vfr: true, water: true },
  airwayBand: 'preset',
  ...over,
});

describe('applyEnrouteStyle', () => {
  it('leaving a terrain preset drops the terrain and zeroes the relief layers', () => {
    const fake = new FakeMap(ALL_IDS);
    fake.styleTerrain = { source: 'dem', exaggeration: 1.2 };
    const sig = applyEnrouteStyle(fake.asMap(), inputs({ preset: 'vfr_detailed' }), null);
    expect(fake.terrain).toEqual({ source: 'dem', exaggeration: 1.2 });
    expect(fake.getLayoutProperty('dem-hillshade', 'visibility')).toBe('visible');
    applyEnrouteStyle(fake.asMap(), inputs({ preset: 'ifr_high' }), sig);
    expect(fake.terrain).toBeNull();
    for (const id of ['natural_earth', 'dem-color-relief', 'dem-hillshade']) {
      expect(fake.getLayoutProperty(id, 'visibility')).toBe('none');
    }
    expect(fake.getPaintProperty('dem-color-relief', 'color-relief-opacity')).toBe(0);
    expect(fake.getPaintProperty('dem-hillshade', 'hillshade-exaggeration')).toBe(0);
  });

  it('a terrain preset without terrain in the style uses dem at 0.01', () => {
    const fake = new FakeMap(ALL_IDS);
    applyEnrouteStyle(fake.asMap(), inputs({ preset: 'world' }), null);
    expect(fake.terrain).toEqual({ source: 'dem', exaggeration: 0.01 });
  });

  it('turning the terrain group on under IFR brings its paint back', () => {
    const fake = new FakeMap(ALL_IDS);
    const sig = applyEnrouteStyle(fake.asMap(), inputs({ preset: 'vfr_simple' }), null);
    const ifr = applyEnrouteStyle(fake.asMap(), inputs(), sig);
    expect(fake.getPaintProperty('dem-hillshade', 'hillshade-exaggeration')).toBe(0);
    applyEnrouteStyle(fake.asMap(), inputs({ overrides: { base_hydro_extended: true } }), ifr);
    expect(fake.getLayoutProperty('dem-hillshade', 'visibility')).toBe('visible');
    expect(fake.getPaintProperty('dem-hillshade', 'hillshade-exaggeration')).toBe(0.65);
    expect(fake.getPaintProperty('natural_earth', 'raster-opacity')).toBe(0.25);
  });

  it('airway filters follow the band and go when the airways group is hidden', () => {
    const fake = new FakeMap(ALL_IDS);
    let sig = applyEnrouteStyle(fake.asMap(), inputs(), null);
    expect(fake.filters.get('efb-airways')).toEqual(['!=', ['get', 'flight_level'], 'airway.low']);
    sig = applyEnrouteStyle(fake.asMap(), inputs({ airwayBand: 'all' }), sig);
    expect(fake.filters.get('efb-airways')).toBeNull();
    sig = applyEnrouteStyle(fake.asMap(), inputs({ airwayBand: 'ifr_low' }), sig);
    expect(fake.filters.get('efb-airways-label-arraw')).toEqual(['!=', ['get', 'flight_level'], 'airway.high']);
    applyEnrouteStyle(fake.asMap(), inputs({ airwayBand: 'ifr_low', overrides: { airways: false } }), sig);
    expect(fake.filters.get('efb-airways')).toBeNull();
    expect(fake.getLayoutProperty('efb-airways', 'visibility')).toBe('none');
  });

  it('all airport categories off keeps the group visible with a match-nothing filter', () => {
    const fake = new FakeMap(ALL_IDS);
    applyEnrouteStyle(fake.asMap(), inputs({ airportCategories: { ifr: false, vfr: false, water: false } }), null);
    expect(fake.getLayoutProperty('efb-airports', 'visibility')).toBe('visible');
    expect(fake.filters.get('efb-airports')).toEqual(['==', 1, 0]);
  });

  it('an unchanged signature touches nothing; a style lacking layers still gets the rest', () => {
    const fake = new FakeMap(['background', 'efb-airways']);
    const sig = applyEnrouteStyle(fake.asMap(), inputs({ theme: 'dark' }), null);
    expect(fake.getPaintProperty('background', 'background-color')).toBe('#0d1117');
    fake.paint.clear();
    expect(applyEnrouteStyle(fake.asMap(), inputs({ theme: 'dark' }), sig)).toEqual(sig);
    expect(fake.paint.size).toBe(0);
  });
});

describe('applyEnrouteStyle on the served style', () => {
  const ARROWS = 'efb-airways-label-arraw';
  const ONE_WAY = servedStyle.layers.find((l) => l.id === ARROWS)?.filter;
  const HIGH = ['!=', ['get', 'flight_level'], 'airway.low'];
  const LOW = ['!=', ['get', 'flight_level'], 'airway.high'];

  it('the served arrow layer is limited to one-way airways', () => {
    expect(ONE_WAY).toEqual(['==', ['get', 'oneway'], true]);
  });

  it.each([
    { name: 'ifr_high keeps one-way and adds its band', over: {}, arrows: ['all', ONE_WAY, HIGH], lines: HIGH },
    { name: 'forced low band', over: { airwayBand: 'ifr_low' as const }, arrows: ['all', ONE_WAY, LOW], lines: LOW },
    { name: 'all bands leave the own filter', over: { airwayBand: 'all' as const }, arrows: ONE_WAY, lines: null },
    { name: 'a preset without a band', over: { preset: 'vfr_simple' as const }, arrows: ONE_WAY, lines: null },
    { name: 'hidden airways', over: { overrides: { airways: false } }, arrows: ONE_WAY, lines: null },
  ])('$name', ({ over, arrows, lines }) => {
    const fake = FakeMap.fromStyle(servedStyle);
    applyEnrouteStyle(fake.asMap(), inputs(over), null);
    expect(fake.filters.get(ARROWS)).toEqual(arrows);
    expect(fake.filters.get('efb-airways') ?? null).toEqual(lines);
  });

  it('switching bands back and forth never stacks band filters', () => {
    const fake = FakeMap.fromStyle(servedStyle);
    let sig = applyEnrouteStyle(fake.asMap(), inputs({ airwayBand: 'ifr_low' }), null);
    sig = applyEnrouteStyle(fake.asMap(), inputs({ airwayBand: 'ifr_high' }), sig);
    expect(fake.filters.get(ARROWS)).toEqual(['all', ONE_WAY, HIGH]);
    // a new style load reads the layer's own filter afresh
    const reloaded = FakeMap.fromStyle(servedStyle);
    applyEnrouteStyle(reloaded.asMap(), inputs({ airwayBand: 'all' }), null);
    expect(reloaded.filters.get(ARROWS)).toEqual(ONE_WAY);
  });

  it('the airport category filter narrows, and leaves, a layer that has its own', () => {
    const own = ['!=', ['get', 'rank'], 9];
    const fake = FakeMap.fromStyle({ layers: [{ id: 'efb-airports', type: 'symbol', filter: own }] });
    const sig = applyEnrouteStyle(fake.asMap(), inputs({ airportCategories: { ifr: true, vfr: false, water: false } }), null);
    expect(fake.filters.get('efb-airports')).toEqual([
      'all',
      own,
      ['in', ['coalesce', ['get', 'icon-type'], ['get', 'icon-image']], ['literal', ['airport.hard_ifr']]],
    ]);
    applyEnrouteStyle(fake.asMap(), inputs(), sig);
    expect(fake.filters.get('efb-airports')).toEqual(own);
  });
});
