import { describe, expect, it } from 'vitest';
import type { AiracCycle } from '../../services/api/services/info';
import { calendarCurrentIndex, cycleSegment, cycleStatus, databaseCurrentIndex, rulerRange, rulerTicks, rulerX, sortCycles } from './airacTimeline';

const cycle = (name: string, effective: string, expiry: string, current = false, number = Number(name.slice(2))): AiracCycle => ({
  pk_id: Number(name),
  airac_name: name,
  cycle_number: number,
  year: 2000 + Number(name.slice(0, 2)),
  effective_date: effective,
  expiry_date: expiry,
  is_current_db_effective: current,
  created_at: '',
});
// The service's calendar around the 2026/2027 year end.
const year_end = sortCycles([
  cycle('2612', '2026-11-26', '2026-12-24', true),
  cycle('2613', '2026-12-24', '2027-01-21'),
  cycle('2701', '2027-01-21', '2027-02-18'),
]);
const at = (iso: string) => Date.parse(iso);

describe('current cycle readings', () => {
  it.each([
    ['2026-12-16T10:00:00Z', 0, 0],
    ['2026-12-24T00:00:00Z', 1, 0], // 2612 expires today: 2613 is in force
    ['2027-01-21T23:59:00Z', 2, 0],
    ['2027-03-01T00:00:00Z', 2, 0], // past the list: the latest that took effect
    ['2026-01-01T00:00:00Z', -1, 0],
  ])('on %s the calendar reads %i and the database %i', (when, calendar, database) => {
    expect(calendarCurrentIndex(year_end, at(when))).toBe(calendar);
    expect(databaseCurrentIndex(year_end, at(when))).toBe(database);
  });

  it('all cycles in the future: calendar -1 and every segment other', () => {
    const index = calendarCurrentIndex(year_end, at('2025-01-01T00:00:00Z'));
    expect(index).toBe(-1);
    expect(year_end.map((_, i) => cycleStatus(i, index))).toEqual(['other', 'other', 'other']);
    expect([0, 1, 2, 3].map((i) => cycleStatus(i, 1))).toEqual(['adjacent', 'active', 'adjacent', 'other']);
  });

  it('equal effective dates sort by cycle number', () => {
    const sorted = sortCycles([cycle('2614', '2026-12-24', '2027-01-21', false, 14), cycle('2613', '2026-12-24', '2027-01-21', false, 13)]);
    expect(sorted.map((c) => c.airac_name)).toEqual(['2613', '2614']);
  });
});

describe('ruler', () => {
  it.each([
    [100, 560],
    [200, 800],
  ])('%i days are %i px wide', (days, width) => {
    const end = new Date(Date.UTC(2026, 0, 1) + days * 86_400_000).toISOString().slice(0, 10);
    expect(rulerRange([cycle('2601', '2026-01-01', end)])?.width).toBe(width);
  });

  it('an empty or backwards list has no range', () => {
    expect(rulerRange([])).toBeNull();
    expect(rulerRange([cycle('2601', '2026-02-01', '2026-01-01')])).toBeNull();
  });

  it('places segments, clamps and rounds to half pixels', () => {
    const range = rulerRange(year_end)!;
    expect(range.width).toBe(560);
    expect(cycleSegment(year_end, range, 0)).toEqual({ x: 0, width: 186.5 });
    expect(cycleSegment(year_end, range, 5)).toEqual({ x: 0, width: 0 });
    expect(rulerX(at('2020-01-01'), range)).toBe(0);
    expect(rulerX(at('2030-01-01'), range)).toBe(560);
  });

  it('December and January ticks: months labelled, a cycle on the first of a month keeps the label', () => {
    const list = sortCycles([cycle('2612', '2026-11-26', '2026-12-24'), cycle('2701', '2027-01-01', '2027-02-18')]);
    const ticks = rulerTicks(list, rulerRange(list)!, 'en-US');
    const byDay = (iso: string) => ticks.find((t) => t.time === at(iso));
    expect(byDay('2026-12-01')).toEqual({ time: at('2026-12-01'), kind: 'month', label: 'Dec' });
    expect(byDay('2027-01-01')).toEqual({ time: at('2027-01-01'), kind: 'cycle', label: 'Jan' });
    expect(byDay('2026-11-26')).toMatchObject({ kind: 'cycle' }); // also the first weekly tick
    expect(byDay('2026-12-03')).toMatchObject({ kind: 'week' });
    expect(ticks.filter((t) => t.kind === 'month').map((t) => t.label)).toEqual(['Dec', 'Feb']);
    expect(ticks.map((t) => t.time)).toEqual([...ticks.map((t) => t.time)].sort((a, b) => a - b));
  });
});
