// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chartItemsFromData } from '../infoParse/chartsParse';
import { recommendedChartsFor, type ActiveProcedures } from './procedureIntelligence';

const charts = chartItemsFromData([
  { chart_id: 'S1', type: 'SID', recommend_procedures: ['PIKAS1D', 'NHW1D'] },
  { chart_id: 'S2', type: 'SID', recommend_procedures: ['ODULO1D'] },
  { chart_id: 'T1', type: 'STAR', recommend_procedures: [' saman1a '] },
  { chart_id: 'A1', type: 'APP', recommend_procedures: ['I16L'] },
  { chart_id: 'A2', type: 'APP', recommend_procedures: ['I16L', 'R16L'] },
]);

describe('charts recommended for chosen procedures', () => {
  it.each<[string, ActiveProcedures, 'departure' | 'arrival' | 'both', string[]]>([
    ['both sides, departure first, STAR before APP', { departure: { runway: '17L', sid: 'pikas1d' }, arrival: { runway: '16L', star: 'SAMAN1A', approach: 'I16L' } }, 'both', ['SID:PIKAS1D:S1', 'STAR:SAMAN1A:T1', 'APP:I16L:A1,A2']],
    ['a SID without its runway', { departure: { sid: 'PIKAS1D' } }, 'both', []],
    ['an arrival without its runway', { arrival: { star: 'SAMAN1A', approach: 'I16L' } }, 'arrival', []],
    ['the arrival side only', { departure: { runway: '17L', sid: 'PIKAS1D' }, arrival: { runway: '16L', approach: 'R16L' } }, 'arrival', ['APP:R16L:A2']],
    ['a procedure no chart recommends', { departure: { runway: '17L', sid: 'XXX1A' } }, 'both', []],
  ])('%s', (_label, active, side, expected) => {
    const entries = recommendedChartsFor(charts, active, side);
    expect(entries.map((e) => `${e.category}:${e.procedure}:${e.charts.map((c) => c.chart_id).join(',')}`)).toEqual(expected);
  });
});
