import type { ExpressionSpecification } from 'maplibre-gl';

/** Layer id → paint property → value. */
export type PaintTable = Record<string, Record<string, unknown>>;

const LABEL_OPACITY: ExpressionSpecification = ['step', ['zoom'], 0, 5, 1];

function airwayColour(rnav: string, low: string, other: string): ExpressionSpecification {
  return [
    'case',
    ['in', ['get', 'line-type'], ['literal', ['airway.oceanic', 'airway.rnav']]],
    rnav,
    ['==', ['get', 'flight_level'], 'airway.low'],
    low,
    other,
  ];
}

const RULE_A = airwayColour('#3879F6', '#696969', '#000000');
const RULE_B = airwayColour('#3879F6', '#c4c4c4', '#ffffff');
const RULE_C: ExpressionSpecification = [
  'case',
  ['==', ['get', 'line-type'], 'airway.oceanic'],
  '#3879F6',
  ['==', ['get', 'line-type'], 'airway.low'],
  '#696969',
  '#000000',
];

const AIRWAY_WIDTH = { base: 1, stops: [[6, 1], [10, 2.6]] };
const MORA_WIDTH = { stops: [[4, 0.4], [8, 0.5]] };

function aviation(dark: boolean): PaintTable {
  const pick = (light: string, darkValue: string) => (dark ? darkValue : light);
  const label = (colour: string, halo: string, haloWidth?: number) => ({
    'text-color': colour,
    'text-halo-color': halo,
    ...(haloWidth === undefined ? {} : { 'text-halo-width': haloWidth }),
    'text-opacity': LABEL_OPACITY,
  });
  const haloPlate = pick('#f7f3e8', '#141a16');
  const ammFill = (light: string, darkValue: string) => ({ 'fill-color': pick(light, darkValue) });
  return {
    'efb-airways': { 'line-color': dark ? RULE_B : RULE_A, 'line-width': AIRWAY_WIDTH, 'line-opacity': 0.85 },
    'efb-airways-label': {
      'text-color': pick('#f7f3e8', '#121412'),
      'icon-color': dark ? RULE_B : RULE_A,
      'text-opacity': LABEL_OPACITY,
    },
    'efb-airways-label-arraw': { 'icon-color': dark ? RULE_B : RULE_C },
    'efb-grid-mora-outline': { 'line-color': pick('#1B5E20', '#0d3d14'), 'line-width': MORA_WIDTH, 'line-opacity': 0.8 },
    'efb-grid-mora-label': { 'text-color': pick('#1B5E20', '#5fae68'), 'text-opacity': 0.55 },
    'efb-terminal-ndbs': label(pick('#2f5a3e', '#4a8f62'), haloPlate, 0.4),
    'efb-enroute-ndbs': label(pick('#2f5a3e', '#4a8f62'), haloPlate, 0.4),
    'efb-enroute-waypoints': label(pick('#000000', '#ffffff'), haloPlate, 1.1),
    'efb-enroute-waypoints-coordlike': label(pick('#000000', '#ffffff'), haloPlate, 1.1),
    'efb-terminal-waypoints': label(pick('#000000', '#ffffff'), haloPlate, 1.1),
    'efb-vors': label(pick('#1f3b5b', '#8eb8e8'), haloPlate, 1.4),
    'efb-airports': label(pick('#2f6b4f', '#4caf7a'), haloPlate, 2),
    'amm-airport': ammFill('#F2FAFF', '#283036'),
    'amm-apron': ammFill('#CEE3EF', '#566D80'),
    'amm-parking-position': ammFill('#CEE3EF', '#566D80'),
    'amm-hangars': ammFill('#CEE3EF', '#566D80'),
    'amm-fuel-station': ammFill('#CEE3EF', '#566D80'),
    'amm-terminal-base': ammFill('#9BB9CE', '#6D8BA7'),
    'amm-park-label': label(pick('#000', '#fff'), pick('#fff', '#000')),
    'amm-gate': label(pick('#000', '#fff'), pick('#fff', '#000')),
    'amm-runway-label': label(pick('#1f2933', '#e6edf3'), pick('#fff', '#000'), 1.5),
  };
}

export const AVIATION_LIGHT: PaintTable = aviation(false);
export const AVIATION_DARK: PaintTable = aviation(true);
