import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { AiracCycle } from '../../../services/api/services/info';
import {
  calendarCurrentIndex,
  cycleSegment,
  cycleStatus,
  databaseCurrentIndex,
  formatCycleDate,
  rulerRange,
  rulerTicks,
  rulerX,
  sortCycles,
  todayUtcDay,
  type RulerRange,
} from '../../../utils/airac/airacTimeline';

const STATUS_COLOURS = { active: '#10b981', adjacent: '#fbbf24', other: '#f43f5e' } as const;
const ROWS = [
  { key: 'enroute', label: 'settings.airac.rows.enroute', marker: 'database' },
  { key: 'airport', label: 'settings.airac.rows.airport', marker: 'calendar' },
  { key: 'amm', label: 'settings.airac.rows.amm', marker: 'database' },
] as const;
const TICK_STYLE = { cycle: [12, 0.85, 1.25], month: [9, 0.6, 0.75], week: [5, 0.3, 0.75] } as const;

function Marker({ x, y, label, colour }: { x: number; y: number; label: string; colour: string }) {
  const width = label.length * 6.4 + 12;
  return (
    <g>
      <line x1={x} x2={x} y1={19 + y} y2={41} stroke={colour} strokeWidth={1.25} />
      <path d={`M${x - 4} ${15 + y} L${x + 4} ${15 + y} L${x} ${19 + y} Z`} fill={colour} />
      <rect x={x - width / 2} y={1 + y} width={width} height={14} rx={3} fill={colour} />
      <text x={x} y={11.5 + y} textAnchor="middle" fontSize={10} fontWeight={600} fill="#fff">
        {label}
      </text>
    </g>
  );
}

function RulerRow({ sorted, range, marker, label }: { sorted: AiracCycle[]; range: RulerRange; marker: 'database' | 'calendar'; label: string }) {
  const { t, i18n } = useTranslation();
  const scroller = useRef<HTMLDivElement | null>(null);
  const now = Date.now();
  const calendar = calendarCurrentIndex(sorted, now);
  const currentIndex = marker === 'database' ? databaseCurrentIndex(sorted, now) : calendar;
  const ticks = useMemo(() => rulerTicks(sorted, range, i18n.language), [sorted, range, i18n.language]);
  const today = rulerX(todayUtcDay(now), range);
  const current = currentIndex >= 0 ? cycleSegment(sorted, range, currentIndex) : null;
  const currentX = current ? current.x + current.width / 2 : null;
  const todayLabel = t('settings.airac.timeline.today', {
    date: new Intl.DateTimeFormat(i18n.language, { month: 'numeric', day: 'numeric', timeZone: 'UTC' }).format(now),
  });
  useEffect(() => {
    const el = scroller.current;
    if (el && currentX !== null && typeof el.scrollTo === 'function') el.scrollTo({ left: Math.max(0, currentX - el.clientWidth / 2), behavior: 'smooth' });
  }, [currentX]);
  const cycle = currentIndex >= 0 ? sorted[currentIndex] : null;
  return (
    <div className="ts-airac-row">
      <div className="ts-airac-row__label">{label}</div>
      <div className="ts-airac-row__scroller" ref={scroller}>
        <svg width={range.width} height={60} role="img" aria-label={label}>
          <rect x={0} y={31} width={range.width} height={10} fill="none" stroke="currentColor" strokeOpacity={0.22} />
          {sorted.map((c, i) => {
            const seg = cycleSegment(sorted, range, i);
            return (
              <g key={`${c.pk_id}-${i}`}>
                <rect x={seg.x} y={31} width={seg.width} height={10} fill={STATUS_COLOURS[cycleStatus(i, calendar)]} opacity={0.9} />
                {seg.width >= 34 ? (
                  <text x={seg.x + seg.width / 2} y={39.5} textAnchor="middle" fontSize={9} fontWeight={600} fill="#fff">
                    {String(c.airac_name)}
                  </text>
                ) : null}
              </g>
            );
          })}
          {ticks.map((tick) => {
            const [length, opacity, stroke] = TICK_STYLE[tick.kind];
            const x = rulerX(tick.time, range);
            return (
              <g key={tick.time}>
                <line x1={x} x2={x} y1={31} y2={31 - length} stroke="currentColor" strokeOpacity={opacity} strokeWidth={stroke} />
                {tick.label ? (
                  <text x={x + 2} y={54} fontSize={10} opacity={0.75} fill="currentColor">
                    {tick.label}
                  </text>
                ) : null}
              </g>
            );
          })}
          {currentX !== null ? <Marker x={currentX} y={0} label={t('settings.airac.timeline.current')} colour="#0284c7" /> : null}
          <Marker x={today} y={currentX !== null && Math.abs(currentX - today) < 64 ? 12 : 0} label={todayLabel} colour="#7c3aed" />
        </svg>
      </div>
      {cycle ? (
        <div className="ts-airac-row__summary">
          AIRAC {String(cycle.airac_name)} · {formatCycleDate(cycle.effective_date, i18n.language)} – {formatCycleDate(cycle.expiry_date, i18n.language)}
        </div>
      ) : null}
    </div>
  );
}

/** The AIRAC cycles on a ruler, once per kind of data, each with its own "current" reading. */
export function AiracTimelineRuler({ cycles }: { cycles: readonly AiracCycle[] }) {
  const { t } = useTranslation();
  const sorted = useMemo(() => sortCycles(cycles), [cycles]);
  const range = useMemo(() => rulerRange(sorted), [sorted]);
  if (!range) return <p className="ts-airac-empty">{t('settings.airac.timeline.empty')}</p>;
  return (
    <div className="ts-airac-timeline" data-testid="airac-timeline">
      {ROWS.map((row) => (
        <RulerRow key={row.key} sorted={sorted} range={range} marker={row.marker} label={t(row.label)} />
      ))}
    </div>
  );
}
