import type { ChartCategory } from '../../types/charts';

export interface ChartCategoryConfig {
  category: ChartCategory;
  label: string;
  /** Class naming the category's colour family (text, active tab, accent border). */
  colorClassName: string;
}

/** The charts tab's categories in tab order; the procedure tab uses the same colour families. */
export const AIRPORT_CHART_CATEGORIES: readonly ChartCategoryConfig[] = [
  { category: 'APT', label: 'APT', colorClassName: 'is-apt' },
  { category: 'SID', label: 'SID', colorClassName: 'is-sid' },
  { category: 'STAR', label: 'STAR', colorClassName: 'is-star' },
  { category: 'APP', label: 'APP', colorClassName: 'is-app' },
  { category: 'REF', label: 'REF', colorClassName: 'is-ref' },
];

export function chartCategoryConfig(category: ChartCategory): ChartCategoryConfig {
  return AIRPORT_CHART_CATEGORIES.find((c) => c.category === category) ?? AIRPORT_CHART_CATEGORIES[4];
}
