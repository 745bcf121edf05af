import { describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import { mapCreditPhraseKeys } from '../../configs/map/mapCredits';
import { creditEntries, localiseCreditEntry, shownSourceAttributions, type CreditSourceMap } from './mapCredits';

const SERVED = 'Natural Earth; synthetic terrain and demo aviation data, not for navigation';

describe('creditEntries', () => {
  it.each([
    ['no sources: the renderer alone', [], ['MapLibre']],
    ['parts split on ";" and "|", trimmed', [SERVED, ' GeoNames | Synthetic imagery '], ['MapLibre', 'Natural Earth', 'synthetic terrain and demo aviation data, not for navigation', 'GeoNames', 'Synthetic imagery']],
    ['a part shared by several sources is named once, whatever its case', [SERVED, SERVED, 'natural earth'], ['MapLibre', 'Natural Earth', 'synthetic terrain and demo aviation data, not for navigation']],
    ['links keep only their words', ['<a href="https://example.org/">© OpenStreetMap</a> contributors'], ['MapLibre', '© OpenStreetMap contributors']],
    ['markup never becomes elements', ['<img src=x onerror="alert(1)">Places'], ['MapLibre', 'Places']],
    ['empty parts are dropped', [' ; ;', ''], ['MapLibre']],
  ])('%s', (_name, attributions, expected) => {
    expect(creditEntries(attributions)).toEqual(expected);
  });
});

describe('localiseCreditEntry', () => {
  it('shows the served phrases in each interface language and data names as they stand', async () => {
    const served = Object.keys(mapCreditPhraseKeys);
    await i18n.changeLanguage('en-US');
    for (const phrase of served) expect(localiseCreditEntry(phrase, i18n.t).toLowerCase()).toBe(phrase);
    for (const language of ['zh-CN', 'ja-JP']) {
      await i18n.changeLanguage(language);
      for (const phrase of served) {
        const shown = localiseCreditEntry(phrase, i18n.t);
        expect(shown, `${language}: ${phrase}`).not.toMatch(/[a-z]{3}/i);
        expect(shown).not.toBe(mapCreditPhraseKeys[phrase]);
      }
      expect(localiseCreditEntry('Natural Earth', i18n.t)).toBe('Natural Earth');
      expect(localiseCreditEntry('MapLibre', i18n.t)).toBe('MapLibre');
    }
  });

  it('matches a served phrase whatever its case', async () => {
    await i18n.changeLanguage('zh-CN');
    expect(localiseCreditEntry('Synthetic Imagery', i18n.t)).toBe(i18n.t('enroute.credits.syntheticImagery'));
  });
});

function fakeMap(layers: { id: string; source?: string; hidden?: boolean }[], sources: Record<string, string | undefined>, terrain?: string): CreditSourceMap {
  return {
    getLayersOrder: () => layers.map((l) => l.id),
    getLayer: (id) => layers.find((l) => l.id === id),
    getLayoutProperty: (id, name) => (name === 'visibility' && layers.find((l) => l.id === id)?.hidden ? 'none' : undefined),
    getSource: (id) => (id in sources ? { attribution: sources[id] } : undefined),
    getTerrain: () => (terrain ? { source: terrain } : null),
  };
}

describe('shownSourceAttributions', () => {
  it('credits the sources of shown layers and of the terrain, not of hidden ones', () => {
    const map = fakeMap(
      [
        { id: 'background' },
        { id: 'water', source: 'basemap' },
        { id: 'satellite-imagery', source: 'satellite', hidden: true },
        { id: 'efb-airports', source: 'enroute' },
        { id: 'ts-search-results', source: 'ts-search' },
      ],
      { basemap: 'Natural Earth', enroute: 'Demo aviation data', satellite: 'Synthetic imagery', dem: 'Synthetic terrain', 'ts-search': undefined },
      'dem',
    );
    expect(shownSourceAttributions(map)).toEqual(['Natural Earth', 'Demo aviation data', 'Synthetic terrain']);
  });
});
