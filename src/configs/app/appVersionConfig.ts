export type ReleaseTag = 'release' | 'pre-release';

export interface ReleaseEntry {
  version: string;
  /** As published; not always zero-padded ("2026-10-2"). */
  date: string;
  title: string;
  tag: ReleaseTag;
}

/** Newest first. */
const releases: readonly ReleaseEntry[] = [
  { version: '1.7.2', date: '2026-10-25', title: 'Release', tag: 'release' },
  { version: '1.7.0', date: '2026-10-16', title: 'Release', tag: 'release' },
  { version: '1.6.3', date: '2026-10-12', title: 'Release', tag: 'release' },
  { version: '1.6.2', date: '2026-10-2', title: 'Release', tag: 'release' },
  { version: '1.6.0', date: '2026-09-28', title: 'Release', tag: 'release' },
  { version: '1.5.1', date: '2026-08-21', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.4.1', date: '2026-08-09', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.4.0', date: '2026-07-30', title: 'Public Beta & Release Candidate', tag: 'pre-release' },
  { version: '1.3.2', date: '2026-07-27', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.3.1', date: '2026-07-24', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.3.0', date: '2026-07-21', title: 'Public Beta', tag: 'pre-release' },
  { version: '1.2.1', date: '2026-07-13', title: 'Beta Test Release', tag: 'pre-release' },
  { version: '1.2.0', date: '2026-07-10', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.1.0', date: '2026-07-09', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.4', date: '2026-07-06', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.3', date: '2026-07-03', title: 'Beta Test', tag: 'pre-release' },
  { version: '1.0.2', date: '2026-07-02', title: 'Beta Test', tag: 'pre-release' },
];

export const appVersionConfig = {
  version: '1.7.2',
  releaseDate: '2026-10-25',
  productName: 'Zephyrine Vireo',
  productSubtitle: 'Tarsel OS',
  copyright: (import.meta.env.VITE_APP_COPYRIGHT as string | undefined) ?? 'Copyright (C) 2026 Zephyrine Flight Simulation Club',
  releases,
} as const;

const REVISION_SUFFIX = /\s+R\d+$/i;

/**
 * Finds a release by its version text. A build revision suffix (" R3") is
 * ignored when the exact text is not listed; the entry then carries the
 * text that was asked for.
 */
export function findRelease(version: string, list: readonly ReleaseEntry[] = releases): ReleaseEntry | undefined {
  const exact = list.find((r) => r.version === version);
  if (exact) return exact;
  const base = version.replace(REVISION_SUFFIX, '');
  if (base === version) return undefined;
  const found = list.find((r) => r.version === base);
  return found ? { ...found, version } : undefined;
}

/** The running release; never undefined. */
export function currentRelease(list: readonly ReleaseEntry[] = releases): ReleaseEntry {
  return findRelease(appVersionConfig.version, list) ?? { version: appVersionConfig.version, date: '', title: 'Release', tag: 'pre-release' };
}
