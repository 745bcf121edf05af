/**
 * The map credit line. Data and software names are shown as they stand; the
 * descriptive phrases the served style uses for its own data are looked up
 * here and shown in the interface language. A phrase not listed is shown as
 * the style gives it.
 */
export const MAP_RENDERER_CREDIT = 'MapLibre';

/** Served phrase (compared trimmed, in lower case, with single spaces) → localisation key. */
export const mapCreditPhraseKeys: Readonly<Record<string, string>> = {
  'synthetic terrain and demo aviation data, not for navigation': 'enroute.credits.demoData',
  'synthetic imagery': 'enroute.credits.syntheticImagery',
};
