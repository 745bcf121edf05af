import { serviceAddresses } from '../../configs/app/serviceAddresses';
import type { RawSectorRow } from '../atc/types';
import { isUsableSectorRow, readCachedSectors, readCachedVersion, replaceCachedNavdata, type NavdataVersion } from './navdataIdb';

async function fetchJson(file: string): Promise<unknown> {
  const response = await fetch(`${serviceAddresses.publicNavdataBase}/${file}`);
  if (!response.ok) throw new Error(`navdata fetch failed: ${response.status} ${file}`);
  return response.json();
}

export interface NavdataCheck {
  remote: NavdataVersion;
  cached: NavdataVersion | null;
  hasUpdate: boolean;
}

export async function checkNavdataUpdate(now: number = Date.now()): Promise<NavdataCheck> {
  const remote = (await fetchJson(`version.json?t=${now}`)) as NavdataVersion;
  if (typeof remote !== 'object' || remote === null) throw new Error('navdata version.json is not an object');
  const cached = await readCachedVersion();
  const hasUpdate = !cached || String(cached.bundle_id) !== String(remote.bundle_id) || String(cached.version_id) !== String(remote.version_id);
  return { remote, cached, hasUpdate };
}

export interface NavdataDownload {
  rows: RawSectorRow[];
  /** Whether the rows were stored; they are usable either way. */
  stored: boolean;
}

/** Downloads the file; malformed rows are dropped, and a failed store keeps the rows for this run. */
export async function downloadNavdata(remote: NavdataVersion): Promise<NavdataDownload> {
  const body = await fetchJson(`app.json?remote_version=${encodeURIComponent(String(remote.bundle_id))}`);
  if (!Array.isArray(body)) throw new Error('navdata app.json is not a list');
  const rows = body.filter(isUsableSectorRow);
  try {
    await replaceCachedNavdata(remote, rows);
    return { rows, stored: true };
  } catch (error) {
    console.warn('[navdata] could not store the sector file', error);
    return { rows, stored: false };
  }
}

export function loadCachedNavdata(): Promise<RawSectorRow[]> {
  return readCachedSectors();
}

/**
 * The start-up fill: check the published version, show the cached rows at once, download when
 * the version changed. Failures are silent; whatever was applied stays.
 */
export async function fillSectorData(apply: (rows: RawSectorRow[]) => void, onVersion: (v: NavdataVersion) => void): Promise<void> {
  let check: NavdataCheck;
  try {
    check = await checkNavdataUpdate();
    onVersion(check.remote);
  } catch {
    const cached = await loadCachedNavdata();
    if (cached.length) apply(cached);
    return;
  }
  if (!check.hasUpdate) {
    apply(await loadCachedNavdata());
    return;
  }
  if (check.cached) {
    const old = await loadCachedNavdata();
    if (old.length) apply(old);
  }
  try {
    apply((await downloadNavdata(check.remote)).rows);
  } catch (error) {
    console.warn('[navdata] sector file download failed', error);
  }
}
