import { useCallback, useMemo, useSyncExternalStore } from 'react';
import type { MetarRecord, TafRecord } from '../../services/api/services/weather';
import {
  getWeatherSnapshot,
  refreshWeather,
  subscribeWeather,
  type WeatherSnapshot,
} from '../../services/airport/airportWeatherService';

export interface AirportWeather {
  metar: MetarRecord | null;
  taf: TafRecord | null;
}

export interface AirportWeatherView extends WeatherSnapshot {
  /** METAR and TAF together, or null when there is neither. */
  weather: AirportWeather | null;
  refresh: () => Promise<WeatherSnapshot>;
}

/** The weather of one airport, loaded and kept fresh while the calling view is mounted. */
export function useAirportWeather(icao: string): AirportWeatherView {
  const subscribe = useCallback((onChange: () => void) => subscribeWeather(icao, onChange), [icao]);
  const snapshot = useSyncExternalStore(subscribe, () => getWeatherSnapshot(icao));
  const { metar, taf } = snapshot;
  const weather = useMemo(() => (metar || taf ? { metar, taf } : null), [metar, taf]);
  const refresh = useCallback(() => refreshWeather(icao), [icao]);
  return { ...snapshot, weather, refresh };
}
