import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAirportWeather } from '../../../hooks/airport/useAirportWeather';
import { hasWeatherContent } from '../weather/metarDisplayUtils';
import { MetarCard, TafCard, WeatherSkeleton } from '../weather/WeatherDisplayComponents';

/** How long the skeleton stays after the first load, so the cards do not flash in. */
export const SKELETON_HOLD_MS = 2000;

export function WeatherTabPage({ icao }: { icao: string }) {
  const { t } = useTranslation();
  const { metar, taf, loading, updatedAt, error } = useAirportWeather(icao);
  const hasData = metar !== null || taf !== null;
  // A tab opened with cached data shows it at once; otherwise the skeleton waits for the first load.
  const [ready, setReady] = useState(hasData);
  const firstLoadEnded = !loading && (updatedAt !== null || error !== null);

  useEffect(() => {
    if (ready || !firstLoadEnded) return undefined;
    const timer = setTimeout(() => setReady(true), SKELETON_HOLD_MS);
    return () => clearTimeout(timer);
  }, [ready, firstLoadEnded]);

  if (!ready) return <WeatherSkeleton />;
  if (!hasWeatherContent(metar, taf)) {
    return (
      <div className="ts-airport-page ts-weather-empty">
        <strong>{icao}</strong>
        <p className="ts-airport-summary">{t('airports.weather.noData')}</p>
      </div>
    );
  }
  const heading = metar && taf ? 'METAR · TAF' : metar ? 'METAR' : 'TAF';
  return (
    <div className="ts-airport-page">
      <h3 className="ts-airport-page-heading">{heading}</h3>
      {metar ? <MetarCard metar={metar} /> : null}
      {taf ? <TafCard taf={taf} /> : null}
    </div>
  );
}
