import type { ChartCategory, ChartItem } from '../../types/charts';

export interface ActiveProcedures {
  departure?: { runway?: string | null; sid?: string | null };
  arrival?: { runway?: string | null; star?: string | null; approach?: string | null };
}

export type ProcedureSide = 'departure' | 'arrival' | 'both';

export interface RecommendedCharts {
  procedure: string;
  category: ChartCategory;
  charts: ChartItem[];
}

function ident(value: string | null | undefined): string {
  return (value ?? '').trim().toUpperCase();
}

function recommending(charts: readonly ChartItem[], category: ChartCategory, procedure: string): ChartItem[] {
  return charts.filter((c) => c.category === category && c.recommend_procedures.some((p) => ident(p) === procedure));
}

/** Whether a side has enough chosen to recommend charts for. */
export function sideSelected(active: ActiveProcedures, side: 'departure' | 'arrival'): boolean {
  if (side === 'departure') return ident(active.departure?.runway) !== '' && ident(active.departure?.sid) !== '';
  const arrival = active.arrival;
  return ident(arrival?.runway) !== '' && (ident(arrival?.star) !== '' || ident(arrival?.approach) !== '');
}

/**
 * The charts the provider recommends for the chosen procedures: the SID's
 * charts first, then the STAR's, then the approach's; empty matches left out.
 */
export function recommendedChartsFor(charts: readonly ChartItem[], active: ActiveProcedures, side: ProcedureSide = 'both'): RecommendedCharts[] {
  const wanted: Array<[ChartCategory, string]> = [];
  if (side !== 'arrival' && sideSelected(active, 'departure')) wanted.push(['SID', ident(active.departure?.sid)]);
  if (side !== 'departure' && ident(active.arrival?.runway) !== '') {
    const star = ident(active.arrival?.star);
    const approach = ident(active.arrival?.approach);
    if (star) wanted.push(['STAR', star]);
    if (approach) wanted.push(['APP', approach]);
  }
  return wanted
    .map(([category, procedure]) => ({ procedure, category, charts: recommending(charts, category, procedure) }))
    .filter((entry) => entry.charts.length > 0);
}
