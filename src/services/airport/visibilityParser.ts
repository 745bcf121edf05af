const MISSING = '—';
const METRES_PER_STATUTE_MILE = 1609;

type Qualifier = 'more' | 'less' | null;

/** Thirds are not exact in binary; the rest of the usual fractions divide out exactly. */
const INEXACT_FRACTIONS: Record<string, number> = { '1/3': 0.333, '2/3': 0.667 };

/** Whole metres: below 1000 as metres, from 1000 on as kilometres (one decimal unless whole). */
export function formatMetres(metres: number, qualifier: Qualifier = null): string {
  const prefix = qualifier === 'more' ? '>' : qualifier === 'less' ? '<' : '';
  const whole = Math.round(metres);
  if (whole < 1000) return `${prefix}${whole} m`;
  // Rounded on whole tenths so 9950 m reads "10 km", never "10.0 km" or "9.9 km".
  const tenths = Math.round(whole / 100);
  const km = tenths % 10 === 0 ? String(tenths / 10) : (tenths / 10).toFixed(1);
  return `${prefix}${km} km`;
}

function statuteMiles(text: string): string | null {
  const match = /^([PM])?(?:(\d+)\s+)?(\d+\/\d+|\d+(?:\.\d+)?)(\+)?\s*SM$/i.exec(text);
  if (!match) return null;
  const [, prefix, wholeText, amount, plus] = match;
  let miles: number;
  if (amount.includes('/')) {
    const [numerator, denominator] = amount.split('/').map(Number);
    if (denominator === 0) return null;
    miles = INEXACT_FRACTIONS[`${numerator}/${denominator}`] ?? numerator / denominator;
  } else {
    miles = Number(amount);
  }
  miles += wholeText ? Number(wholeText) : 0;
  const p = prefix?.toUpperCase();
  const qualifier: Qualifier = p === 'P' || plus ? 'more' : p === 'M' ? 'less' : null;
  return formatMetres(miles * METRES_PER_STATUTE_MILE, qualifier);
}

/**
 * One display form for the written forms of visibility: "6km", "9999",
 * "10+", "5", "1 1/2SM", "P6SM" …. Text it cannot read is shown as it came.
 */
export function formatVisibility(visib: unknown): string {
  if (visib === null || visib === undefined) return MISSING;
  // Plain numbers are kilometres: the backend sends the written forms as strings.
  if (typeof visib === 'number') return Number.isFinite(visib) ? `${visib} km` : MISSING;
  if (typeof visib !== 'string') return MISSING;
  const text = visib.trim();
  if (text === '') return MISSING;

  const km = /^(\d+(?:\.\d+)?\+?)\s*km$/i.exec(text);
  if (km) return `${km[1]} km`;
  if (/^\d{4,}$/.test(text)) {
    const metres = Number(text);
    return metres >= 9999 ? '≥10 km' : formatMetres(metres);
  }
  const plus = /^(\d+(?:\.\d+)?)\+$/.exec(text);
  if (plus) return `${plus[1]}+ km`;
  const plain = /^(\d+(?:\.\d+)?)$/.exec(text);
  if (plain) return formatMetres(Number(plain[1]) * 1000);
  return statuteMiles(text) ?? text;
}
