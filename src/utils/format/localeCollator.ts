import { i18n } from '../../i18n';

let cached: { language: string; collator: Intl.Collator } | null = null;

/** The one collator for every "locale order" in the interface: the UI language's. */
export function uiCollator(): Intl.Collator {
  const language = i18n.language || 'zh-CN';
  if (cached?.language !== language) cached = { language, collator: new Intl.Collator(language) };
  return cached.collator;
}

export function compareInUiLocale(a: string, b: string): number {
  return uiCollator().compare(a, b);
}
