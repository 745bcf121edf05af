import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { appVersionConfig } from '../../configs/app/appVersionConfig';
import { createI18n } from '../../i18n';
import { APP_LOCALES } from '../../i18n/locales';
import { localeTables } from '../../i18n/tables';
import { releaseHighlightsKey } from '../../utils/updater/releaseNotes';
import { useAppReleaseHighlights } from './useAppReleaseHighlights';

/** The highlights table of a locale, looked up by the hook's own key. */
function notesOf(locale: (typeof APP_LOCALES)[number]): Record<string, unknown> {
  const table = localeTables[locale] as { app?: { release?: { notes?: Record<string, unknown> } } };
  return table.app?.release?.notes ?? {};
}

function renderFor(version: string, tables: Parameters<typeof createI18n>[0] = localeTables) {
  const i18n = createI18n(tables, 'en-US');
  const wrapper = ({ children }: { children: ReactNode }) => <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
  return { i18n, ...renderHook(({ v }) => useAppReleaseHighlights(v), { wrapper, initialProps: { v: version } }) };
}

describe('release highlights', () => {
  it('maps a version to its key', () => {
    expect(releaseHighlightsKey('1.7.2')).toBe('app.release.notes.v1_7_2.highlights');
  });

  it('returns the highlights in the current language and follows a language change', async () => {
    const { result, i18n, rerender } = renderFor('1.7.2');
    expect(result.current).toEqual((notesOf('en-US').v1_7_2 as { highlights: string[] }).highlights);
    await act(() => i18n.changeLanguage('ja-JP'));
    rerender({ v: '1.7.2' });
    expect(result.current).toEqual((notesOf('ja-JP').v1_7_2 as { highlights: string[] }).highlights);
  });

  it.each([
    ['a version without highlights', '1.0.2', localeTables],
    ['a value that is not an array', '9.9.9', { 'zh-CN': {}, 'en-US': { app: { release: { notes: { v9_9_9: { highlights: 'text' } } } } }, 'ja-JP': {} }],
  ])('gives none for %s', (_case, version, tables) => {
    expect(renderFor(version, tables as never).result.current).toEqual([]);
  });

  it('holds highlights only for listed releases, in every language', () => {
    const listed = new Set(appVersionConfig.releases.map((r) => `v${r.version.replaceAll('.', '_')}`));
    const perLocale = APP_LOCALES.map((l) => Object.keys(notesOf(l)).sort());
    for (const versions of perLocale) {
      expect(versions.filter((v) => !listed.has(v))).toEqual([]);
      expect(versions).toEqual(perLocale[0]);
    }
    expect(perLocale[0].length).toBeGreaterThan(0);
  });
});
