import { describe, expect, it } from 'vitest';
import { appVersionConfig, currentRelease, findRelease } from './appVersionConfig';

describe('release lookup', () => {
  it.each([
    ['1.7.2', { version: '1.7.2', date: '2026-10-25' }],
    ['1.6.2', { version: '1.6.2', date: '2026-10-2' }],
    ['1.6.3 R2', { version: '1.6.3 R2', date: '2026-10-12' }],
    ['1.4.0   r15', { version: '1.4.0   r15', date: '2026-07-30' }],
    ['1.6.3R2', undefined],
    ['1.6.3 R', undefined],
    ['9.9.9 R1', undefined],
    ['', undefined],
  ])('%j', (asked, expected) => {
    const found = findRelease(asked);
    if (expected === undefined) expect(found).toBeUndefined();
    else expect(found).toMatchObject(expected);
  });

  it('keeps the list newest first', () => {
    expect(appVersionConfig.releases[0].version).toBe(appVersionConfig.version);
    expect(appVersionConfig.releases).toHaveLength(17);
  });

  it('falls back to a pre-release entry without a date when the running version is not listed', () => {
    expect(currentRelease([])).toEqual({ version: '1.7.2', date: '', title: 'Release', tag: 'pre-release' });
    expect(currentRelease()).toMatchObject({ date: '2026-10-25', tag: 'release' });
  });
});
