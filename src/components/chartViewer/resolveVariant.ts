import type { ChartVariant } from '../../types/charts';

/** How to show a chart: an explicit variant wins, else a ".pdf" address or a PDF blob is a PDF; the rest are images. */
export function resolveVariant(variant: ChartVariant, source: Blob | string | null): 'image' | 'pdf' {
  if (variant === 'image' || variant === 'pdf') return variant;
  if (typeof source === 'string') {
    let path = source;
    try {
      path = new URL(source, 'http://local.invalid/').pathname;
    } catch {
      // not an address: judge the text itself
    }
    return path.toLowerCase().endsWith('.pdf') ? 'pdf' : 'image';
  }
  return source?.type === 'application/pdf' ? 'pdf' : 'image';
}
