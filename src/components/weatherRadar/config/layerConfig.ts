/** The weather tool's layers, in picker order. */
export type WeatherLayerId =
  | 'radar'
  | 'temperature'
  | 'pressure'
  | 'cloud'
  | 'precipitation'
  | 'visibility'
  | 'cape'
  | 'zero_isotherm'
  | 'wind';

export type ScalarLayerId = Exclude<WeatherLayerId, 'radar' | 'wind'>;

export interface RampStop {
  at: number;
  color: string;
}

export interface WeatherLayerConfig {
  id: WeatherLayerId;
  kind: 'radar' | 'scalar' | 'wind';
  /** The point feature property a scalar layer reads. */
  property?: string;
  /** Value range mapped to 0–1 (wind: speed in m/s). */
  range?: readonly [number, number];
  opacity?: number;
  ramp?: readonly RampStop[];
  legendGradient: string;
  legendMin: string;
  legendMax: string;
}

function gradient(stops: readonly RampStop[]): string {
  return `linear-gradient(90deg, ${stops.map((s) => `${s.color} ${Math.round(s.at * 100)}%`).join(', ')})`;
}

function scalar(
  id: ScalarLayerId,
  property: string,
  range: readonly [number, number],
  opacity: number,
  ramp: readonly RampStop[],
  legendMin: string,
  legendMax: string,
): WeatherLayerConfig {
  return { id, kind: 'scalar', property, range, opacity, ramp, legendGradient: gradient(ramp), legendMin, legendMax };
}

const stops = (...pairs: [number, string][]): RampStop[] => pairs.map(([at, color]) => ({ at, color }));

export const WEATHER_LAYERS: readonly WeatherLayerConfig[] = [
  {
    id: 'radar',
    kind: 'radar',
    legendGradient: gradient(
      stops([0, '#74f36d'], [0.14, '#1f7b2f'], [0.3, '#f7f45f'], [0.44, '#ff9d2b'], [0.58, '#ff3f2f'], [0.76, '#ff2f98'], [1, '#9f52ff']),
    ),
    legendMin: 'Light',
    legendMax: 'Severe',
  },
  scalar('temperature', 'temp_c', [-64, 38], 0.56, stops([0, '#1f4fff'], [0.25, '#28d1ff'], [0.5, '#d5f27f'], [0.75, '#ffd064'], [1, '#ff4b35']), '-64 °C', '38 °C'),
  scalar('pressure', 'pressure_hpa', [930, 1062], 0.5, stops([0, '#2f6cff'], [0.25, '#42bfff'], [0.5, '#8cf5d5'], [0.75, '#ffe066'], [1, '#ff7f50']), '930 hPa', '1062 hPa'),
  scalar('cloud', 'cloud_cover_pct', [0, 100], 0.64, stops([0, '#c8ccd3'], [0.35, '#a8afb9'], [0.62, '#7eb2e8'], [1, '#2b5ea8']), '0 %', '100 %'),
  scalar('precipitation', 'precip_mm_hr', [0, 20], 0.8, stops([0, '#79b9ff'], [0.2, '#3f87ff'], [0.42, '#2f63ff'], [0.7, '#1f3fca'], [1, '#11217f']), '0 mm/h', '20 mm/h'),
  scalar('visibility', 'visibility_m', [20, 24136], 0.78, stops([0, '#ca3d25'], [0.24, '#f38f32'], [0.52, '#f2d254'], [0.76, '#83d7c4'], [1, '#5fa7ff']), '20 m', '24,136 m'),
  scalar('cape', 'cape_j_kg', [0, 3300], 0.58, stops([0, '#2b5dff'], [0.25, '#12beff'], [0.5, '#49e66f'], [0.75, '#f9d548'], [1, '#ff3b3b']), '0 J/kg', '3300 J/kg'),
  scalar('zero_isotherm', 'height_m', [0, 5655], 0.5, stops([0, '#3e64ff'], [0.25, '#53b9ff'], [0.5, '#95e37f'], [0.75, '#ffd264'], [1, '#ff7047']), '0 m', '5655 m'),
  {
    id: 'wind',
    kind: 'wind',
    range: [0, 14],
    legendGradient: gradient(stops([0, '#2e81d6'], [0.24, '#3ec0b0'], [0.42, '#7dd062'], [0.6, '#e7c449'], [0.8, '#e46f4b'], [1, '#9a3fa4'])),
    legendMin: '0 m/s',
    legendMax: '14+ m/s',
  },
];

export const WEATHER_LAYER_IDS: readonly WeatherLayerId[] = WEATHER_LAYERS.map((l) => l.id);

const BY_ID = new Map(WEATHER_LAYERS.map((l) => [l.id, l]));

export function weatherLayerConfig(id: WeatherLayerId): WeatherLayerConfig {
  const config = BY_ID.get(id);
  if (!config) throw new Error(`unknown weather layer ${id}`);
  return config;
}

export function isWeatherLayerId(value: unknown): value is WeatherLayerId {
  return typeof value === 'string' && BY_ID.has(value as WeatherLayerId);
}

export function isScalarLayerId(value: unknown): value is ScalarLayerId {
  return isWeatherLayerId(value) && BY_ID.get(value)?.kind === 'scalar';
}
