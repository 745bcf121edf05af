/** A weather overlay failure with the text key (under `weatherRadar.errors`) the interface shows. */
export type WeatherRadarErrorKey =
  | 'requestFailed'
  | 'configMissing'
  | 'layerFileNotFound'
  | 'scalarContextFailed'
  | 'windContextFailed'
  | 'windStreamContextFailed'
  | 'windComponentsMissing'
  | 'windGridInvalid';

export class WeatherRadarError extends Error {
  constructor(
    readonly key: WeatherRadarErrorKey,
    readonly params: Record<string, string | number> = {},
  ) {
    super(`weatherRadar.errors.${key} ${JSON.stringify(params)}`);
    this.name = 'WeatherRadarError';
  }

  get i18nKey(): string {
    return `weatherRadar.errors.${this.key}`;
  }
}
