import { useTranslation } from 'react-i18next';
import type { MetarRecord } from '../../../services/api/services/weather';
import { formatVisibility } from '../../../services/airport/visibilityParser';
import { formatWindDirection, withUnit } from './metarDisplayUtils';

/** The six decoded METAR values, "—" where the report has none. */
export function MetarDecodedFields({ metar }: { metar: MetarRecord }) {
  const { t } = useTranslation();
  const fields = [
    { key: 'temperature', label: t('airports.weather.fields.temperature'), value: withUnit(metar.temp, ' °C') },
    { key: 'dewPoint', label: t('airports.weather.fields.dewPoint'), value: withUnit(metar.dewp, ' °C') },
    { key: 'windDirection', label: t('airports.weather.fields.windDirection'), value: formatWindDirection(metar.wdir) },
    { key: 'windSpeed', label: t('airports.weather.fields.windSpeed'), value: withUnit(metar.wspd, ' kt') },
    { key: 'visibility', label: t('airports.weather.fields.visibility'), value: formatVisibility(metar.visib) },
    { key: 'altimeter', label: t('airports.weather.fields.altimeter'), value: withUnit(metar.altim, ' hPa') },
  ];
  return (
    <dl className="ts-weather-fields">
      {fields.map((field) => (
        <div key={field.key} className="ts-weather-field" data-field={field.key}>
          <dt>{field.label}</dt>
          <dd>{field.value}</dd>
        </div>
      ))}
    </dl>
  );
}
