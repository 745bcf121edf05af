import { useTranslation } from 'react-i18next';
import { RADAR_OPACITY_LEVELS, useWeatherRadarStore } from '../../../hooks/weatherRadar/useWeatherRadarStore';
import { ChoiceButtons } from './ChoiceButtons';

type Level = keyof typeof RADAR_OPACITY_LEVELS;

/** The level whose opacity is nearest the store's (the default 0.78 reads as strong). */
export function radarOpacityLevel(opacity: number): Level {
  const levels = Object.entries(RADAR_OPACITY_LEVELS) as [Level, number][];
  return levels.reduce((best, cur) => (Math.abs(cur[1] - opacity) < Math.abs(best[1] - opacity) ? cur : best))[0];
}

export function RadarOpacityRow() {
  const { t } = useTranslation();
  const opacity = useWeatherRadarStore((s) => s.radarOpacity);
  return (
    <ChoiceButtons<Level>
      label={t('settings.weatherRadar.opacity')}
      choices={[
        { value: 'weak', label: t('settings.weatherRadar.weak') },
        { value: 'medium', label: t('settings.weatherRadar.medium') },
        { value: 'strong', label: t('settings.weatherRadar.strong') },
      ]}
      value={radarOpacityLevel(opacity)}
      onChange={(level) => useWeatherRadarStore.getState().setRadarOpacity(RADAR_OPACITY_LEVELS[level])}
    />
  );
}
