import type { AppLocale } from '../../i18n/locales';
import { useAppLocaleStore } from '../../store/appLocaleStore';
import type { ProcedureGroupMode } from '../../services/airport/procedureGrouping';
import { useAirportProcedureSettingsStore } from '../../store/airportProcedureSettingsStore';
import { useAppThemeStore, type ThemePreference } from '../../store/appThemeStore';
import type { LiquidGlassStrength } from '../../store/enrouteMapPreferences';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

/**
 * What the settings panel can change. Each action forwards to the store that
 * owns the setting, which also keeps it across restarts.
 */
export const personalSettingsActions = {
  setTheme: (preference: ThemePreference) => useAppThemeStore.getState().setTheme(preference),
  setLocale: (locale: AppLocale) => useAppLocaleStore.getState().setLocale(locale),
  setLiquidGlassEnabled: (enabled: boolean) => useEnrouteMapStore.getState().setLiquidGlassEnabled(enabled),
  setLiquidGlassStrength: (strength: LiquidGlassStrength) => useEnrouteMapStore.getState().setLiquidGlassStrength(strength),
  setProcedureGroupMode: (mode: ProcedureGroupMode) => useAirportProcedureSettingsStore.getState().setProcedureGroupMode(mode),
} as const;

/** The current values the settings panel shows as selected. */
export function usePersonalSettings() {
  const themePreference = useAppThemeStore((s) => s.preference);
  const locale = useAppLocaleStore((s) => s.locale);
  const liquidGlassEnabled = useEnrouteMapStore((s) => s.liquidGlassEnabled);
  const liquidGlassStrength = useEnrouteMapStore((s) => s.liquidGlassStrength);
  const procedureGroupMode = useAirportProcedureSettingsStore((s) => s.procedureGroupMode);
  return { themePreference, locale, liquidGlassEnabled, liquidGlassStrength, procedureGroupMode };
}

/** The glass effect needs backdrop filtering; without it the switch has nothing to turn on. */
export function liquidGlassSupported(css: Pick<typeof CSS, 'supports'> | undefined = typeof CSS === 'undefined' ? undefined : CSS): boolean {
  if (!css || typeof css.supports !== 'function') return false;
  return css.supports('backdrop-filter', 'blur(1px)') || css.supports('-webkit-backdrop-filter', 'blur(1px)');
}

const DATE_ONLY = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/**
 * A date in the interface language's long form ("25 October 2026").
 * A text without a time ("2026-10-2") is that day's local midnight; a text
 * that cannot be read is shown as written.
 */
export function formatSettingsDate(value: string, locale: string): string {
  const dateOnly = DATE_ONLY.exec(value.trim());
  let date: Date;
  if (dateOnly) {
    const [year, month, day] = dateOnly.slice(1).map(Number);
    date = new Date(year, month - 1, day);
    if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return value;
  } else if (value.includes('T')) {
    date = new Date(value);
  } else {
    return value;
  }
  if (Number.isNaN(date.getTime())) return value;
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long', day: 'numeric' }).format(date);
}
