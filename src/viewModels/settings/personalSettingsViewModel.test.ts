import { describe, expect, it } from 'vitest';
import { LOCALE_STORAGE_KEY } from '../../i18n/locales';
import { useAppLocaleStore } from '../../store/appLocaleStore';
import { THEME_STORAGE_KEY, useAppThemeStore } from '../../store/appThemeStore';
import { MAP_PREFERENCES_KEY } from '../../store/enrouteMapPreferences';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { formatSettingsDate, liquidGlassSupported, personalSettingsActions } from './personalSettingsViewModel';

describe('settings dates', () => {
  it.each([
    ['a date without zero padding is that day', '2026-10-2', 'en-US', 'October 2, 2026'],
    ['a plain date in Chinese', '2026-10-25', 'zh-CN', '2026年10月25日'],
    ['a plain date in Japanese', '2026-07-02', 'ja-JP', '2026年7月2日'],
    ['a day that does not exist is shown as written', '2026-02-30', 'en-US', '2026-02-30'],
    ['text that is no date is shown as written', 'soon', 'en-US', 'soon'],
    ['an unreadable timestamp is shown as written', '2026-13-01T00:00:00Z', 'en-US', '2026-13-01T00:00:00Z'],
  ])('%s', (_name, text, locale, expected) => {
    expect(formatSettingsDate(text, locale)).toBe(expected);
  });

  it('a date with a time is read as that instant', () => {
    const text = '2026-10-25T12:00:00Z';
    const expected = new Intl.DateTimeFormat('en-US', { year: 'numeric', month: 'long', day: 'numeric' }).format(new Date(text));
    expect(formatSettingsDate(text, 'en-US')).toBe(expected);
  });
});

describe('settings actions', () => {
  it('each action changes and keeps the setting in its owner', () => {
    personalSettingsActions.setLocale('ja-JP');
    expect(useAppLocaleStore.getState().locale).toBe('ja-JP');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('ja-JP');

    personalSettingsActions.setTheme('dark');
    expect(useAppThemeStore.getState()).toMatchObject({ preference: 'dark', theme: 'dark' });
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');

    personalSettingsActions.setLiquidGlassEnabled(false);
    personalSettingsActions.setLiquidGlassStrength('strong');
    expect(useEnrouteMapStore.getState()).toMatchObject({ liquidGlassEnabled: false, liquidGlassStrength: 'strong' });
    expect(JSON.parse(localStorage.getItem(MAP_PREFERENCES_KEY)!)).toMatchObject({ liquidGlassEnabled: false, liquidGlassStrength: 'strong' });
    expect(document.documentElement.getAttribute('data-ts-liquid-glass')).toBe('off');
  });

  it.each([
    ['backdrop filtering', (p: string) => p === 'backdrop-filter', true],
    ['only the prefixed form', (p: string) => p === '-webkit-backdrop-filter', true],
    ['neither', () => false, false],
  ])('glass is supported with %s', (_name, supports, expected) => {
    expect(liquidGlassSupported({ supports: supports as typeof CSS.supports })).toBe(expected);
  });

  it('glass is unsupported where style queries are missing', () => {
    expect(liquidGlassSupported({} as Pick<typeof CSS, 'supports'>)).toBe(false);
  });
});
