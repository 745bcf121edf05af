import type { FrequencyRecord } from '../api/services/airport';
import { compareInUiLocale } from '../../utils/format/localeCollator';

/** Title key (under `frequencyTypes`) and order of each known type code. */
const FREQUENCY_TYPES: Record<string, { titleKey: string; order: number }> = {
  ATIS: { titleKey: 'frequencyTypes.atis', order: 0 },
  ATI: { titleKey: 'frequencyTypes.ati', order: 1 },
  GND: { titleKey: 'frequencyTypes.ground', order: 2 },
  APN: { titleKey: 'frequencyTypes.apron', order: 3 },
  RMP: { titleKey: 'frequencyTypes.apron', order: 4 },
  TWR: { titleKey: 'frequencyTypes.tower', order: 5 },
  APP: { titleKey: 'frequencyTypes.approach', order: 6 },
  DEP: { titleKey: 'frequencyTypes.departure', order: 7 },
  CLD: { titleKey: 'frequencyTypes.clearance', order: 8 },
  CLR: { titleKey: 'frequencyTypes.clearance', order: 9 },
  DEL: { titleKey: 'frequencyTypes.clearance', order: 10 },
  CTR: { titleKey: 'frequencyTypes.control', order: 11 },
  TMA: { titleKey: 'frequencyTypes.terminalArea', order: 12 },
  OPS: { titleKey: 'frequencyTypes.operations', order: 13 },
  RADAR: { titleKey: 'frequencyTypes.radar', order: 900 },
};

export const UNKNOWN_FREQUENCY_TYPE = 'UNKNOWN';
const OTHER_TYPE_ORDER = 900;
const UNKNOWN_TYPE_ORDER = 999;

export interface FrequencyGroup {
  /** The type code, trimmed and upper-cased; `UNKNOWN` when empty. */
  code: string;
  title: string;
  order: number;
  items: FrequencyRecord[];
}

export function frequencyTypeCode(record: FrequencyRecord): string {
  const code = typeof record.communication_type === 'string' ? record.communication_type.trim().toUpperCase() : '';
  return code || UNKNOWN_FREQUENCY_TYPE;
}

/** Title and order of a type code; other codes are their own title. */
export function describeFrequencyType(code: string, t: (key: string) => string): { title: string; order: number } {
  if (code === UNKNOWN_FREQUENCY_TYPE) return { title: t('frequencyTypes.unknown'), order: UNKNOWN_TYPE_ORDER };
  const known = FREQUENCY_TYPES[code];
  return known ? { title: t(known.titleKey), order: known.order } : { title: code, order: OTHER_TYPE_ORDER };
}

/** Frequencies grouped by type code, ordered by the type's order, then by title. */
export function groupFrequencies(records: readonly FrequencyRecord[], t: (key: string) => string): FrequencyGroup[] {
  const groups = new Map<string, FrequencyGroup>();
  for (const record of records) {
    const code = frequencyTypeCode(record);
    let group = groups.get(code);
    if (!group) {
      group = { code, ...describeFrequencyType(code, t), items: [] };
      groups.set(code, group);
    }
    group.items.push(record);
  }
  return [...groups.values()].sort((a, b) => a.order - b.order || compareInUiLocale(a.title, b.title));
}

/**
 * A frequency in MHz for display: two decimals, or exactly three when the
 * value has three or more (118.1 → "118.10", 121.725 → "121.725").
 */
export function formatFrequencyMhz(value: unknown): string {
  const mhz = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof mhz !== 'number' || !Number.isFinite(mhz)) return '--';
  if (Number.isInteger(mhz)) return mhz.toFixed(2);
  const decimals = String(mhz).split('.')[1]?.length ?? 0;
  return mhz.toFixed(decimals >= 3 ? 3 : 2);
}

/** The row label: callsign, else the type code, else "--". */
export function frequencyLabel(record: FrequencyRecord): string {
  const callsign = typeof record.callsign === 'string' ? record.callsign.trim() : '';
  if (callsign) return callsign;
  const code = typeof record.communication_type === 'string' ? record.communication_type.trim() : '';
  return code || '--';
}

export function isVoiceFrequency(record: FrequencyRecord): boolean {
  return record.frequency_units === 'V';
}
