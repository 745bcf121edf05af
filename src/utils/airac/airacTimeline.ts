import type { AiracCycle } from '../../services/api/services/info';

const DAY_MS = 86_400_000;

export function toUtcDay(iso: string): number {
  const t = Date.parse(iso);
  if (!Number.isFinite(t)) return NaN;
  return Math.floor(t / DAY_MS) * DAY_MS;
}

export function todayUtcDay(time: number = Date.now()): number {
  return Math.floor(time / DAY_MS) * DAY_MS;
}

export function isInForce(cycle: AiracCycle, time: number = Date.now()): boolean {
  const effective = toUtcDay(cycle.effective_date), expiry = toUtcDay(cycle.expiry_date);
  if (!Number.isFinite(effective) || !Number.isFinite(expiry)) return false;
  const today = todayUtcDay(time);
  return effective <= today && expiry > today;
}

export function sortCycles(cycles: readonly AiracCycle[]): AiracCycle[] {
  return [...cycles].sort(
    (a, b) => toUtcDay(a.effective_date) - toUtcDay(b.effective_date) || Number(a.cycle_number) - Number(b.cycle_number),
  );
}

function latestEffectiveIndex(sorted: readonly AiracCycle[], time: number): number {
  const today = todayUtcDay(time);
  let best = -1;
  sorted.forEach((c, i) => {
    const day = toUtcDay(c.effective_date);
    if (Number.isFinite(day) && day <= today && (best < 0 || day > toUtcDay(sorted[best].effective_date))) best = i;
  });
  return best;
}

export function calendarCurrentIndex(sorted: readonly AiracCycle[], time: number = Date.now()): number {
  const inForce = sorted.findIndex((c) => isInForce(c, time));
  return inForce >= 0 ? inForce : latestEffectiveIndex(sorted, time);
}

export function databaseCurrentIndex(sorted: readonly AiracCycle[], time: number = Date.now()): number {
  const flagged = sorted.findIndex((c) => c.is_current_db_effective === true || c.is_current_db_effective === 1);
  return flagged >= 0 ? flagged : latestEffectiveIndex(sorted, time);
}

export type CycleStatus = 'active' | 'adjacent' | 'other';

export function cycleStatus(index: number, calendarIndex: number): CycleStatus {
  if (calendarIndex < 0) return 'other';
  if (index === calendarIndex) return 'active';
  if (Math.abs(index - calendarIndex) === 1) return 'adjacent';
  return 'other';
}

export function formatCycleDate(iso: string, locale?: string): string {
  const t = Date.parse(iso);
  if (!Number.isFinite(t)) return iso;
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' }).format(t);
}

export interface RulerRange {
  start: number;
  end: number;
  width: number;
}

export function rulerRange(cycles: readonly AiracCycle[]): RulerRange | null {
  if (!cycles.length) return null;
  const sorted = sortCycles(cycles);
  const start = toUtcDay(sorted[0].effective_date);
  const end = toUtcDay(sorted[sorted.length - 1].expiry_date);
  if (!Number.isFinite(start) || !Number.isFinite(end) || end <= start) return null;
  return { start, end, width: Math.round(Math.max(560, ((end - start) / DAY_MS) * 4)) };
}

export function rulerX(time: number, range: RulerRange): number {
  if (range.end <= range.start) return 0;
  const x = ((time - range.start) / (range.end - range.start)) * range.width;
  return Math.round(Math.min(range.width, Math.max(0, x)) * 2) / 2;
}

export function cycleSegment(sorted: readonly AiracCycle[], range: RulerRange, i: number): { x: number; width: number } {
  const cycle = sorted[i];
  if (!cycle) return { x: 0, width: 0 };
  const x = rulerX(toUtcDay(cycle.effective_date), range);
  const next = sorted[i + 1];
  const end = rulerX(toUtcDay(next ? next.effective_date : cycle.expiry_date), range);
  return { x, width: Math.max(2, end - x) };
}

export type TickKind = 'cycle' | 'month' | 'week';
export interface RulerTick {
  time: number;
  kind: TickKind;
  label?: string;
}

const RANK: Record<TickKind, number> = { cycle: 3, month: 2, week: 1 };

export function rulerTicks(sorted: readonly AiracCycle[], range: RulerRange, locale?: string): RulerTick[] {
  const byTime = new Map<number, RulerTick>();
  const add = (tick: RulerTick) => {
    const existing = byTime.get(tick.time);
    if (!existing) return void byTime.set(tick.time, tick);
    const winner = RANK[tick.kind] >= RANK[existing.kind] ? tick : existing;
    byTime.set(tick.time, { ...winner, label: winner.label ?? (winner === tick ? existing.label : tick.label) });
  };
  for (const c of sorted) {
    const day = toUtcDay(c.effective_date);
    if (Number.isFinite(day)) add({ time: day, kind: 'cycle' });
  }
  for (let t = range.start; t <= range.end; t += 7 * DAY_MS) add({ time: t, kind: 'week' });
  const month = new Intl.DateTimeFormat(locale, { month: 'short', timeZone: 'UTC' });
  const first = new Date(range.start);
  for (let y = first.getUTCFullYear(), m = first.getUTCMonth(); ; m += 1) {
    const t = Date.UTC(y, m, 1);
    if (t > range.end) break;
    if (t >= range.start) add({ time: t, kind: 'month', label: month.format(t) });
  }
  return [...byTime.values()].sort((a, b) => a.time - b.time);
}
