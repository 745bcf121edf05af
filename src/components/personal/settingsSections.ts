import type { ComponentType } from 'react';
import { AppVersionCard } from './app/AppVersionCard';
import { LanguageRow } from './rows/LanguageRow';
import { LiquidGlassRows } from './rows/LiquidGlassRows';
import { ProcedureGroupingRow } from './rows/ProcedureGroupingRow';
import { RadarOpacityRow } from './rows/RadarOpacityRow';
import { ThemeRow } from './rows/ThemeRow';
import { AiracRows } from './rows/AiracRows';
import { TrafficRows } from './rows/TrafficRows';

export interface SettingsSection {
  id: string;
  titleKey:
    | 'settings.sections.theme'
    | 'settings.sections.airport'
    | 'settings.sections.liquidGlass'
    | 'settings.sections.weatherRadar'
    | 'settings.sections.traffic'
    | 'settings.sections.airac'
    | 'settings.sections.version';
  openAtFirst: boolean;
  /** Marked with an amber "*" and a footnote. */
  experimental?: boolean;
  /** The rows, top to bottom; a feature adds its row here. */
  rows: readonly ComponentType[];
}

/** The sections of the settings panel, in the order they are shown. */
export const settingsSections: readonly SettingsSection[] = [
  { id: 'theme', titleKey: 'settings.sections.theme', openAtFirst: true, rows: [LanguageRow, ThemeRow] },
  { id: 'airport', titleKey: 'settings.sections.airport', openAtFirst: false, rows: [ProcedureGroupingRow] },
  { id: 'liquidGlass', titleKey: 'settings.sections.liquidGlass', openAtFirst: false, experimental: true, rows: [LiquidGlassRows] },
  { id: 'weatherRadar', titleKey: 'settings.sections.weatherRadar', openAtFirst: false, rows: [RadarOpacityRow] },
  { id: 'traffic', titleKey: 'settings.sections.traffic', openAtFirst: false, rows: [TrafficRows] },
  { id: 'airac', titleKey: 'settings.sections.airac', openAtFirst: false, rows: [AiracRows] },
  { id: 'version', titleKey: 'settings.sections.version', openAtFirst: false, rows: [AppVersionCard] },
];
