import { render } from '@testing-library/react';
import { I18nextProvider, useTranslation } from 'react-i18next';
import { describe, expect, it, vi } from 'vitest';
import { loadJapaneseFont } from './applyLocale';
import { createI18n } from './index';
import { detectLocale } from './locales';
import { mergeLocale } from './mergeLocale';

describe('initial locale', () => {
  it.each([
    [null, 'zh-TW', 'zh-CN'],
    [null, 'ja', 'ja-JP'],
    [null, 'fr-FR', 'en-US'],
    [null, undefined, 'en-US'],
    ['en-US', 'zh-CN', 'en-US'],
    ['xx', 'ja', 'ja-JP'],
  ])('stored %j, browser %j → %s', (stored, browser, expected) => {
    expect(detectLocale(stored, browser)).toBe(expected);
  });
});

describe('table merge', () => {
  it('merges objects and replaces arrays and texts', () => {
    expect(mergeLocale({ a: { b: '1', c: ['1', '2'] } }, { a: { c: ['3'] }, d: '2' })).toEqual({ a: { b: '1', c: ['3'] }, d: '2' });
    expect(mergeLocale({ a: { b: '1' } }, { a: 'flat' })).toEqual({ a: 'flat' });
  });
});

describe('lookup', () => {
  const tables = {
    'zh-CN': { only: { zh: '中文', zhEn: '中文2' } },
    'en-US': { only: { zhEn: 'English2' }, greet: 'Hello {{name}}' },
    'ja-JP': {},
  };

  it.each([
    ['en-US', 'only.zh', '中文'],
    ['ja-JP', 'only.zhEn', 'English2'],
    ['ja-JP', 'only.zh', '中文'],
    ['zh-CN', 'only.zhEn', '中文2'],
  ] as const)('%s %s → %s', (lng, key, text) => {
    expect(createI18n(tables, lng).t(key)).toBe(text);
  });

  it('does not fall back to a bare language code', () => {
    const i18n = createI18n({ 'zh-CN': { k: 'zh' }, 'en-US': {}, 'ja-JP': {}, en: { k: 'bare en' } } as never, 'ja-JP');
    expect(i18n.t('k')).toBe('zh');
  });

  it('renders interpolated values as text, not markup', () => {
    const i18n = createI18n(tables, 'en-US');
    function Greeting() {
      const { t } = useTranslation();
      return <p data-testid="g">{t('greet', { name: '<img src=x onerror=alert(1)>' })}</p>;
    }
    const { getByTestId } = render(
      <I18nextProvider i18n={i18n}>
        <Greeting />
      </I18nextProvider>,
    );
    expect(getByTestId('g').textContent).toBe('Hello <img src=x onerror=alert(1)>');
    expect(getByTestId('g').querySelector('img')).toBeNull();
  });
});

describe('Japanese font', () => {
  it('loads once however often Japanese is chosen', async () => {
    const load = vi.fn(() => Promise.resolve());
    await loadJapaneseFont(load);
    await loadJapaneseFont(load);
    expect(load).toHaveBeenCalledTimes(1);
  });
});
