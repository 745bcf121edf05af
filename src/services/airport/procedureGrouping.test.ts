import { beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import {
  buildProcedureGroups,
  buildProcedureId,
  defaultProcedureId,
  defaultTransition,
  hasMultipleTransitions,
  listProcedures,
  listTransitions,
  parseProcedureId,
  sidLegs,
  transitionLegs,
  type ProcedureGroup,
} from './procedureGrouping';
import { leg, procedure, route, runwayFixture, transition } from './testing/procedureFixtures';

beforeAll(() => i18n.changeLanguage('en-US'));

/** group key → [row key, full id] pairs: the shape the tab lists. */
function outline(groups: ProcedureGroup[]) {
  return groups.map((g) => [g.key, g.title, g.rows.map((r) => [r.rowKey, r.fullId])]);
}

describe('procedure ids', () => {
  it.each([
    [['SID', 'RW01L', 'ABC1A', 'XYZ'], 'SID:RW01L:ABC1A:XYZ'],
    [['SID', 'RW01L', 'ABC1A', ' XYZ '], 'SID:RW01L:ABC1A:XYZ'],
    [['STAR', 'RW01L', 'ABC1A', ''], 'STAR:RW01L:ABC1A'],
    [['APP', 'RW01L', 'I01L', null], 'APP:RW01L:I01L'],
  ] as const)('build %j → %s', ([kind, runway, proc, trans], id) => {
    expect(buildProcedureId(kind, runway, proc, trans)).toBe(id);
  });

  it.each([
    ['SID:RW01L:ABC1A:XYZ', { kind: 'SID', runwayKey: 'RW01L', procedureIdentifier: 'ABC1A', transitionIdentifier: 'XYZ' }],
    ['SID:RW01L:ABC1A:', { kind: 'SID', runwayKey: 'RW01L', procedureIdentifier: 'ABC1A', transitionIdentifier: null }],
    ['APP:RW01L:I01L', { kind: 'APP', runwayKey: 'RW01L', procedureIdentifier: 'I01L', transitionIdentifier: null }],
    ['SID:RW01L', null],
    ['SID::ABC1A', null],
    ['FOO:RW01L:ABC1A', null],
    ['', null],
  ])('parse %j', (id, expected) => {
    expect(parseProcedureId(id)).toEqual(expected);
  });
});

describe('defaultTransition', () => {
  const of = (...ids: string[]) => ids.map((id) => transition(id, []));
  it.each([
    [of('ABC'), 'ABC'],
    [of('ABC', 'N/A'), 'ABC'],
    [of('', 'ABC', 'DEF'), ''],
    [of('ABC', 'DEF'), 'ABC'],
    [of(' abc ', 'n/a'), 'abc'],
    [of('N/A'), null],
    [of(''), ''],
    [[], null],
  ])('%j → %j', (transitions, expected) => {
    expect(defaultTransition(transitions)).toBe(expected);
  });
});

describe('legs of a chosen transition', () => {
  const named = route('X1', ['N1'], 'ABC');
  const blank = route('X1', ['B1']);
  const first = route('X1', ['F1'], 'DEF');
  const withBlank = procedure('X1', route('X1', ['OWN']), [transition('DEF', first), transition('', blank), transition('ABC', named)]);
  const withoutBlank = procedure('X1', route('X1', ['OWN']), [transition('DEF', first), transition('ABC', named)]);
  const bare = procedure('X1', route('X1', ['OWN']));
  const ids = (legs: { waypoint_identifier?: unknown }[]) => legs.map((l) => l.waypoint_identifier);

  it.each([
    ['named, case and blanks ignored', withBlank, ' abc ', ['N1']],
    ['unknown falls back to the blank one', withBlank, 'ZZZ', ['B1']],
    ['unknown without a blank one takes the first', withoutBlank, 'ZZZ', ['F1']],
    ['no transitions: the procedure’s own legs', bare, 'ABC', ['OWN']],
  ])('transitionLegs: %s', (_, proc, trans, expected) => {
    expect(ids(transitionLegs(proc, trans))).toEqual(expected);
  });

  it.each([
    ['without a transition: common legs', withBlank, null, ['OWN']],
    ['with a transition: its legs', withBlank, 'ABC', ['N1']],
    ['without valid transitions: common legs', procedure('X1', route('X1', ['OWN']), [transition('N/A', blank)]), 'ABC', ['OWN']],
    ['transition without legs: common legs', procedure('X1', route('X1', ['OWN']), [transition('ABC', [])]), 'ABC', ['OWN']],
  ])('sidLegs: %s', (_, proc, trans, expected) => {
    expect(ids(sidLegs(proc, trans))).toEqual(expected);
  });
});

describe('buildProcedureGroups, fix mode', () => {
  const set = runwayFixture();

  it('files SIDs under their transition, or under the last fix when they have none', () => {
    expect(outline(buildProcedureGroups(set, 'SID', 'RW16L'))).toEqual([
      // ABC and N/A: only ABC is a row.
      ['sid-ABC', 'ABC', [['ABC1A:ABC', 'SID:RW16L:ABC1A:ABC']]],
      ['sid-DEF', 'DEF', [['DEF1A:DEF', 'SID:RW16L:DEF1A:DEF']]],
      ['sid-GHI', 'GHI', [['DEF1A:GHI', 'SID:RW16L:DEF1A:GHI']]],
      // Two SIDs without transitions ending at one fix share its group.
      ['sid-JKL', 'JKL', [['JKL1A', 'SID:RW16L:JKL1A'], ['JKL2A', 'SID:RW16L:JKL2A']]],
    ]);
  });

  it('files STAR transitions under their first fix; a STAR without transitions is one row', () => {
    expect(outline(buildProcedureGroups(set, 'STAR', 'RW16L'))).toEqual([
      ['star-MNO', 'MNO', [['MNO1A:MNO', 'STAR:RW16L:MNO1A:MNO']]],
      ['star-SA901', 'SA901', [['MNO1A', 'STAR:RW16L:MNO1A']]],
      ['star-PQR', 'PQR', [['PQR1A', 'STAR:RW16L:PQR1A']]],
    ]);
  });

  it('lists one group per approach of the runway, with its default transition', () => {
    expect(outline(buildProcedureGroups(set, 'APP', 'RW16L'))).toEqual([
      ['app-I16L', 'ILS 16L', [['I16L:ALPHA', 'APP:RW16L:I16L:ALPHA']]],
      // I16R serves the other runway; the unreadable identifier stays listed.
      ['app-R16LY', 'RNAV Y 16L', [['R16LY:ALPHA', 'APP:RW16L:R16LY:ALPHA']]],
      ['app-VIS16', 'VIS16', [['VIS16', 'APP:RW16L:VIS16']]],
    ]);
  });

  it('writes the row texts in the interface language', () => {
    const [abc, , , jkl] = buildProcedureGroups(set, 'SID', 'RW16L');
    expect(abc.rows[0]).toMatchObject({
      title: 'ABC1A',
      transitionIdentifier: 'ABC',
      transitionLabel: 'Transition ABC',
      subtitle: 'Transition · ABC',
      legSummary: 'DER16L → SA501 → SA502 → ABC',
    });
    expect(jkl.rows[0]).toMatchObject({ transitionLabel: '', subtitle: 'Departure · SA701', legsDetail: 'SA701 → JKL' });
    const app = buildProcedureGroups(set, 'APP', 'RW16L')[1].rows[0];
    expect(app.subtitle).toBe('IAF · ALPHA');
    const noLegs = buildProcedureGroups({ sids: [procedure('EMPTY1', [])] }, 'SID', 'RW16L')[0];
    expect(noLegs).toMatchObject({ key: 'sid-N/A', rows: [{ subtitle: undefined, legSummary: '' }] });
  });

  it('shows the first twelve fixes in the summary and all of them in the detail', () => {
    const fixes = Array.from({ length: 14 }, (_, i) => `F${i + 1}`);
    const [group] = buildProcedureGroups({ sids: [procedure('LONG1', [...route('LONG1', fixes), leg('LONG1', '')])] }, 'SID', 'RW01');
    expect(group.rows[0].legSummary.split(' → ')).toEqual(fixes.slice(0, 12));
    expect(group.rows[0].legsDetail.split(' → ')).toEqual(fixes);
  });

  it('lists a procedure and transition once per group', () => {
    const twice = procedure('DUP1', [], [transition('DUP', route('DUP1', ['DUP'], 'DUP')), transition('DUP', route('DUP1', ['DUP'], 'DUP'))]);
    expect(outline(buildProcedureGroups({ sids: [twice], stars: [twice] }, 'SID', 'RW01'))).toEqual([['sid-DUP', 'DUP', [['DUP1:DUP', 'SID:RW01:DUP1:DUP']]]]);
    expect(outline(buildProcedureGroups({ sids: [twice], stars: [twice] }, 'STAR', 'RW01'))).toEqual([['star-DUP', 'DUP', [['DUP1:DUP', 'STAR:RW01:DUP1:DUP']]]]);
  });

  it('gives nothing without a runway set, and skips malformed entries', () => {
    expect(buildProcedureGroups(undefined, 'SID', 'RW16L')).toEqual([]);
    const junk = { sids: [null, 42, { name: 'x' }, procedure('OK1', route('OK1', ['OK']))] } as never;
    expect(outline(buildProcedureGroups(junk, 'SID', 'RW01'))).toEqual([['sid-OK', 'OK', [['OK1', 'SID:RW01:OK1']]]]);
  });
});

describe('buildProcedureGroups, procedure mode', () => {
  const set = runwayFixture();
  it.each([
    [
      'SID',
      [
        ['sid-proc-DEF1A', 'DEF1A', [['DEF1A:DEF', 'SID:RW16L:DEF1A:DEF'], ['DEF1A:GHI', 'SID:RW16L:DEF1A:GHI']]],
        ['sid-ABC', 'ABC', [['ABC1A:ABC', 'SID:RW16L:ABC1A:ABC']]],
        ['sid-JKL', 'JKL', [['JKL1A', 'SID:RW16L:JKL1A'], ['JKL2A', 'SID:RW16L:JKL2A']]],
      ],
    ],
    [
      'APP',
      [
        ['app-proc-R16LY', 'RNAV Y 16L', [['R16LY:ALPHA', 'APP:RW16L:R16LY:ALPHA'], ['R16LY:BRAVO', 'APP:RW16L:R16LY:BRAVO']]],
        ['app-I16L', 'ILS 16L', [['I16L:ALPHA', 'APP:RW16L:I16L:ALPHA']]],
        ['app-VIS16', 'VIS16', [['VIS16', 'APP:RW16L:VIS16']]],
      ],
    ],
  ] as const)('%s: procedures with several transitions first, the rest as in fix mode', (kind, expected) => {
    expect(outline(buildProcedureGroups(set, kind, 'RW16L', undefined, 'procedure'))).toEqual(expected);
  });

  it('titles the rows of an aggregated procedure by transition', () => {
    const [group] = buildProcedureGroups(set, 'SID', 'RW16L', undefined, 'procedure');
    expect(group.rows.map((r) => [r.title, r.legSummary])).toEqual([
      ['DEF', 'SA601 → SA602 → DEF'],
      ['GHI', 'SA601 → SA602 → GHI'],
    ]);
  });
});

describe('pickers', () => {
  const set = runwayFixture();
  it('lists each procedure once, in fix-mode group order', () => {
    expect(listProcedures(set, 'SID', 'RW16L').map((e) => [e.key, e.groupKey])).toEqual([
      ['SID:RW16L:ABC1A', 'sid-ABC'],
      ['SID:RW16L:DEF1A', 'sid-DEF'],
      ['SID:RW16L:JKL1A', 'sid-JKL'],
      ['SID:RW16L:JKL2A', 'sid-JKL'],
    ]);
    expect(listProcedures(set, 'APP', 'RW16L').map((e) => e.title)).toEqual(['ILS 16L', 'RNAV Y 16L', 'VIS16']);
  });

  it('lists valid transitions with their keys and ids', () => {
    expect(listTransitions(set, 'APP', 'RW16L', 'I16L')).toEqual([
      { key: 'APP-TRANS:RW16L:I16L:ALPHA', transitionIdentifier: 'ALPHA', title: 'ALPHA', subtitle: 'ALPHA → RW16L', fullProcedureId: 'APP:RW16L:I16L:ALPHA' },
    ]);
    expect(listTransitions(set, 'SID', 'RW16L', 'ABC1A').map((e) => e.key)).toEqual(['SID-TRANS:RW16L:ABC1A:ABC']);
    expect(listTransitions(set, 'SID', 'RW16L', 'NOPE')).toEqual([]);
  });

  it.each([
    ['SID', 'DEF1A', undefined, true, 'SID:RW16L:DEF1A:DEF'],
    ['SID', 'ABC1A', undefined, false, 'SID:RW16L:ABC1A:ABC'],
    ['SID', 'JKL1A', undefined, false, 'SID:RW16L:JKL1A'],
    ['APP', 'I16L', undefined, false, 'APP:RW16L:I16L:ALPHA'],
    ['APP', 'R16LY', 'BRAVO', true, 'APP:RW16L:R16LY:BRAVO'],
  ] as const)('%s %s: several transitions %s, default id', (kind, proc, trans, multiple, id) => {
    expect(hasMultipleTransitions(set, kind, proc)).toBe(multiple);
    expect(defaultProcedureId(set, kind, 'RW16L', proc, trans)).toBe(id);
  });
});
