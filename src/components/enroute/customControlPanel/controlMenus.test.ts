import { describe, expect, it } from 'vitest';
import servedStyle from '../../../utils/map/testing/servedStyle.json';
import { LAYER_MENUS, menuForStyle, menuHasEntries, type LayerMenu, type MenuEntry } from './controlMenus';

const SERVED_IDS = new Set(servedStyle.layers.map((l) => l.id));
const groupsOf = (menu: LayerMenu) => menu.entries.flatMap((e) => (e.kind === 'group' ? [e.group] : []));
const kindsOf = (menu: LayerMenu) => menu.entries.map((e: MenuEntry) => (e.kind === 'group' ? e.group : e.kind));

describe('menuForStyle', () => {
  it('the served style offers no road, road-label or building switch, and keeps what it draws', () => {
    const geography = menuForStyle(LAYER_MENUS.geography, SERVED_IDS);
    expect(groupsOf(geography)).toEqual(['grid_mora', 'base_hydro_extended', 'base_labels_places']);
    expect(kindsOf(geography)).toContain('heading');
    for (const id of ['airports', 'airspace', 'navaids', 'airways', 'waypoints'] as const) {
      expect(menuForStyle(LAYER_MENUS[id], SERVED_IDS)).toEqual(LAYER_MENUS[id]);
    }
  });

  it.each([
    {
      name: 'a heading with nothing under it goes',
      menu: 'geography' as const,
      ids: ['efb-grid-mora-outline'],
      kinds: ['grid_mora'],
    },
    {
      name: 'the category chips go with the airports group',
      menu: 'airports' as const,
      ids: ['amm-runway'],
      kinds: ['amm'],
    },
    {
      name: 'the band chips stay with the airways group',
      menu: 'airways' as const,
      ids: ['efb-airways-label'],
      kinds: ['airways', 'heading', 'airwayBands'],
    },
    { name: 'the traffic switches need no style layer', menu: 'traffic' as const, ids: [], kinds: ['trafficSwitches'] },
  ])('$name', ({ menu, ids, kinds }) => {
    expect(kindsOf(menuForStyle(LAYER_MENUS[menu], new Set(ids)))).toEqual(kinds);
  });

  it('without a loaded style the menu is whole; a menu left empty gets no button', () => {
    expect(menuForStyle(LAYER_MENUS.geography, null)).toBe(LAYER_MENUS.geography);
    expect(menuHasEntries(menuForStyle(LAYER_MENUS.navaids, new Set(['water'])))).toBe(false);
    expect(menuHasEntries(menuForStyle(LAYER_MENUS.navaids, SERVED_IDS))).toBe(true);
  });
});
