import { beforeEach, describe, expect, it, vi } from 'vitest';
import { airportCategoryFilter, airwayFiltersFor } from '../configs/map/enrouteMapFilters';
import { isLayerGroupVisible } from '../configs/map/enrouteLayerGroups';
import { presetFromPickerId } from '../configs/map/enrouteMapPresets';
import { ANDROID_GLASS_MIGRATION_KEY, MAP_PREFERENCES_KEY, migrateAndroidLiquidGlass, parseMapPreferences } from './enrouteMapPreferences';
import { defaultMapPreferences, layersCustomised, useEnrouteMapStore } from './enrouteMapStore';

describe('parseMapPreferences', () => {
  it.each([
    ['not JSON', 'nope{', null],
    ['an array', '[1,2]', null],
    ['a string', '"dark"', null],
  ])('ignores %s as a whole', (_name, text, expected) => {
    expect(parseMapPreferences(text)).toBe(expected);
  });

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['theme other than dark', { theme: 'sepia' }, { theme: 'light' }],
    ['unknown preset', { preset: 'night' }, { preset: 'ifr_high' }],
    ['known preset', { preset: 'satellite' }, { preset: 'satellite' }],
    [
      'overrides with unknown groups and non-booleans',
      { overrides: { airways: false, bogus: true, airports: 'yes' } },
      { overrides: { airways: false } },
    ],
    ['categories not boolean', { airportCategories: { ifr: false, vfr: 0 } }, { airportCategories: { ifr: false, vfr: true, water: true } }],
    ['unknown airway band', { airwayBand: 'mid' }, { airwayBand: 'preset' }],
    ['glass switch not boolean', { liquidGlassEnabled: 'off' }, { liquidGlassEnabled: true }],
    ['unknown glass strength', { liquidGlassStrength: 'huge' }, { liquidGlassStrength: 'medium' }],
    ['icon theme', { trafficIconTheme: 'modern' }, { trafficIconTheme: 'classic' }],
    ['traffic switch not boolean', { trafficEnabled: null }, { trafficEnabled: true }],
    ['refresh interval not offered', { trafficRefreshInterval: 12000 }, { trafficRefreshInterval: 15000 }],
    ['refresh interval offered', { trafficRefreshInterval: 30000 }, { trafficRefreshInterval: 30000 }],
    ['halo and labels only off when false', { ownshipHaloEnabled: 0, showTrafficLabel: false }, { ownshipHaloEnabled: true, showTrafficLabel: false }],
    ['chart traffic only on when true', { showChartTraffic: 'true' }, { showChartTraffic: false }],
  ])('%s', (_name, stored, expected) => {
    expect(parseMapPreferences(JSON.stringify(stored))).toMatchObject(expected);
  });
});

describe('Android translucent-panel migration', () => {
  const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/126.0 Mobile Safari/537.36';
  const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/126.0';
  const OFF = JSON.stringify({ version: 1, preset: 'world', liquidGlassEnabled: false });

  it.each<[string, string, string | null, string | null, { glass: boolean | null; record: string | null; marker: string | null }]>([
    ['Android with a record', ANDROID, OFF, null, { glass: true, record: null, marker: '1' }],
    ['Android without a record', ANDROID, null, null, { glass: null, record: null, marker: null }],
    ['Android, already migrated', ANDROID, OFF, '1', { glass: false, record: OFF, marker: '1' }],
    ['Android, marker other than 1', ANDROID, OFF, '0', { glass: true, record: null, marker: '1' }],
    ['not Android', WINDOWS, OFF, null, { glass: false, record: OFF, marker: null }],
    ['unparsable record', ANDROID, '{"liquidGlassEnabled": fal', null, { glass: null, record: '{"liquidGlassEnabled": fal', marker: null }],
    ['record that is not an object', ANDROID, '[false]', null, { glass: null, record: '[false]', marker: null }],
  ])('%s', (_name, agent, record, marker, expected) => {
    localStorage.clear();
    if (record !== null) localStorage.setItem(MAP_PREFERENCES_KEY, record);
    if (marker !== null) localStorage.setItem(ANDROID_GLASS_MIGRATION_KEY, marker);
    migrateAndroidLiquidGlass(agent);
    const after = localStorage.getItem(MAP_PREFERENCES_KEY);
    if (expected.record !== null) expect(after).toBe(expected.record);
    if (expected.glass !== null) {
      const parsed = JSON.parse(after ?? '{}') as Record<string, unknown>;
      expect(parsed.liquidGlassEnabled).toBe(expected.glass);
      expect(parsed.preset).toBe('world');
    } else if (record === null) {
      expect(after).toBeNull();
    }
    expect(localStorage.getItem(ANDROID_GLASS_MIGRATION_KEY)).toBe(expected.marker);
  });

  it('never throws when storage does', () => {
    const spy = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    try {
      expect(() => migrateAndroidLiquidGlass(ANDROID)).not.toThrow();
    } finally {
      spy.mockRestore();
    }
  });
});

describe('enroute map store', () => {
  beforeEach(() => {
    useEnrouteMapStore.setState({ ...defaultMapPreferences() });
  });

  it('setPreset and resetOverrides clear customisation; only setPreset changes the preset', () => {
    const s = useEnrouteMapStore.getState();
    s.setPreset('vfr_detailed');
    s.setLayerGroupOverride('airways', false);
    s.setAirportCategory('water', false);
    s.setAirwayBand('all');
    expect(layersCustomised(useEnrouteMapStore.getState())).toBe(true);
    s.resetOverrides();
    let now = useEnrouteMapStore.getState();
    expect(now).toMatchObject({ preset: 'vfr_detailed', overrides: {}, airwayBand: 'preset' });
    expect(now.airportCategories).toEqual({ ifr: true, vfr: true, water: true });
    s.setLayerGroupOverride('amm', false);
    s.setAirportCategory('ifr', false);
    s.setAirwayBand('ifr_low');
    s.setPreset('satellite');
    now = useEnrouteMapStore.getState();
    expect(now).toMatchObject({ preset: 'satellite', overrides: {}, airwayBand: 'preset' });
    expect(layersCustomised(now)).toBe(false);
  });

  it('writes every persisted field with version 1 and reads back what it wrote', () => {
    useEnrouteMapStore.getState().setTrafficRefreshInterval(12000);
    useEnrouteMapStore.getState().setPreset('world');
    const text = localStorage.getItem(MAP_PREFERENCES_KEY);
    const stored = JSON.parse(text ?? '{}') as Record<string, unknown>;
    expect(stored).toMatchObject({ version: 1, preset: 'world', trafficRefreshInterval: 15000 });
    expect(Object.keys(stored).sort()).toHaveLength(14);
    expect(parseMapPreferences(text)).toMatchObject({ preset: 'world' });
  });

  it('puts the translucent-panel switch and strength on the document', () => {
    useEnrouteMapStore.getState().setLiquidGlassEnabled(false);
    useEnrouteMapStore.getState().setLiquidGlassStrength('strong');
    expect(document.documentElement.getAttribute('data-ts-liquid-glass')).toBe('off');
    expect(document.documentElement.getAttribute('data-ts-liquid-glass-strength')).toBe('strong');
  });

  it('keeps session-only fields out of storage', () => {
    useEnrouteMapStore.getState().setMeasureEnabled(true);
    useEnrouteMapStore.getState().setPilots(null);
    const stored = JSON.parse(localStorage.getItem(MAP_PREFERENCES_KEY) ?? '{}') as Record<string, unknown>;
    expect(stored).not.toHaveProperty('measureEnabled');
    expect(useEnrouteMapStore.getState().pilots).toEqual([]);
  });
});

describe('layer rules', () => {
  it.each([
    ['ifr_high', 'waypoints_terminal', {}, false],
    ['ifr_high', 'waypoints_terminal', { waypoints_terminal: true }, true],
    ['vfr_simple', 'base_roads', {}, false],
    ['vfr_detailed', 'base_roads', {}, true],
    ['world', 'airports', {}, false],
    ['satellite', 'satellite_imagery', {}, true],
    ['satellite', 'base_hydro_ifr', {}, false],
    ['nonsense', 'grid_mora', {}, true],
    ['vfr_detailed', 'airways', { airways: false }, false],
  ] as const)('%s shows %s with %o: %s', (preset, group, overrides, visible) => {
    expect(isLayerGroupVisible(group, preset, overrides)).toBe(visible);
  });

  const HIGH = ['!=', ['get', 'flight_level'], 'airway.low'];
  const LOW = ['!=', ['get', 'flight_level'], 'airway.high'];
  it.each([
    ['ifr_high', 'preset', HIGH],
    ['ifr_low', 'preset', LOW],
    ['vfr_detailed', 'preset', null],
    ['ifr_high', 'all', null],
    ['vfr_simple', 'ifr_high', HIGH],
    ['ifr_high', 'ifr_low', LOW],
  ] as const)('airways of %s with band %s', (preset, band, filter) => {
    const filters = airwayFiltersFor(preset, band);
    if (filter === null) expect(filters).toBeNull();
    else expect(filters).toEqual({ 'efb-airways': filter, 'efb-airways-label': filter, 'efb-airways-label-arraw': filter });
  });

  it.each([
    [{ ifr: true, vfr: true, water: true }, null],
    [{ ifr: false, vfr: false, water: false }, ['==', 1, 0]],
    [{ ifr: false, vfr: true, water: false }, ['in', ['coalesce', ['get', 'icon-type'], ['get', 'icon-image']], ['literal', ['airport.hard_vfr', 'airport.soft']]]],
    [{ ifr: true, vfr: false, water: true }, ['in', ['coalesce', ['get', 'icon-type'], ['get', 'icon-image']], ['literal', ['airport.hard_ifr', 'airport.water']]]],
  ])('airport categories %o', (categories, filter) => {
    expect(airportCategoryFilter(categories)).toEqual(filter);
  });

  it.each([
    ['ifr-high', 'ifr_high'], ['vfr', 'vfr_detailed'], ['vfr-detailed', 'vfr_detailed'], ['vfr-simple', 'vfr_simple'],
    ['world-map', 'world'], ['satellite', 'satellite'], ['world', null],
  ])('picker id %s', (id, key) => {
    expect(presetFromPickerId(id)).toBe(key);
  });
});
