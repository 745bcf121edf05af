import { useTranslation } from 'react-i18next';
import type { MetarRecord, TafRecord } from '../../../services/api/services/weather';
import { MetarDecodedFields } from './MetarDecodedFields';
import { flightCategoryLook, formatWeatherTime, tafPeriodLine, tafPeriodTag } from './metarDisplayUtils';

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

export function WeatherSkeleton() {
  const { t } = useTranslation();
  return (
    <div className="ts-weather-skeleton" role="status" aria-label={t('airports.weather.loading')}>
      <span className="ts-weather-shimmer is-title" />
      <span className="ts-weather-shimmer" />
      <span className="ts-weather-shimmer" />
      <span className="ts-weather-shimmer is-block" />
    </div>
  );
}

function CategoryBanner({ fltCat }: { fltCat: unknown }) {
  const { t } = useTranslation();
  const look = flightCategoryLook(fltCat);
  if (!look.dot || !look.titleKey) return null;
  return (
    <p className="ts-weather-banner" data-category={String(fltCat).trim().toUpperCase()}>
      <span className={`ts-weather-dot is-${look.dot}`} aria-hidden="true" />
      {`${String(fltCat).trim().toUpperCase()} · ${t(look.titleKey)}`}
    </p>
  );
}

export function MetarCard({ metar }: { metar: MetarRecord }) {
  const { t } = useTranslation();
  const look = flightCategoryLook(metar.fltCat);
  const category = text(metar.fltCat).toUpperCase();
  const name = text(metar.name);
  const raw = text(metar.rawOb);
  const cover = text(metar.cover);
  return (
    <section className="ts-weather-card" aria-label="METAR">
      <header className="ts-weather-card-header">
        <span className="ts-weather-station">{text(metar.icaoId) || '—'}</span>
        {category ? <span className={`ts-airport-tag is-${look.tone}`}>{category}</span> : null}
      </header>
      <CategoryBanner fltCat={metar.fltCat} />
      <p className="ts-weather-meta">
        {`${t('airports.weather.observation')} ${formatWeatherTime(metar.obsTime)}`}
        {name ? ` · ${name}` : ''}
      </p>
      <MetarDecodedFields metar={metar} />
      {cover ? <p className="ts-weather-meta">{t('airports.weather.cloudCover', { value: cover })}</p> : null}
      {raw ? (
        <pre className="ts-weather-raw" aria-label={t('airports.weather.rawMetar')}>
          {raw}
        </pre>
      ) : null}
    </section>
  );
}

export function TafCard({ taf }: { taf: TafRecord }) {
  const { t } = useTranslation();
  const name = text(taf.name);
  const raw = text(taf.rawTAF);
  const remarks = text(taf.remarks);
  const periods = Array.isArray(taf.fcsts) ? taf.fcsts : [];
  return (
    <section className="ts-weather-card" aria-label="TAF">
      <header className="ts-weather-card-header">
        <span className="ts-weather-station">{text(taf.icaoId) || '—'}</span>
        <span className="ts-airport-tag is-info">{t('airports.weather.forecast')}</span>
      </header>
      <p className="ts-weather-meta">
        {`${t('airports.weather.issued')} ${text(taf.issueTime) || '—'}`}
        {name ? ` · ${name}` : ''}
      </p>
      <p className="ts-weather-meta">
        {`${t('airports.weather.valid')} ${formatWeatherTime(taf.validTimeFrom)} – ${formatWeatherTime(taf.validTimeTo)}`}
      </p>
      {periods.length > 0 ? (
        <ol className="ts-taf-timeline" aria-label={t('airports.weather.periods')}>
          {periods.map((period, index) => {
            const tag = tafPeriodTag(period);
            return (
              <li key={index} className="ts-taf-period">
                <span className={tag?.emphasis ? 'ts-weather-dot is-amber' : 'ts-weather-dot is-emerald'} aria-hidden="true" />
                <div className="ts-taf-period-body">
                  <div className="ts-taf-period-time">
                    <span>{`${formatWeatherTime(period.timeFrom)} – ${formatWeatherTime(period.timeTo)}`}</span>
                    {tag ? <span className={tag.emphasis ? 'ts-airport-tag is-warning' : 'ts-airport-tag'}>{tag.label}</span> : null}
                  </div>
                  <div className="ts-taf-period-line">{tafPeriodLine(period)}</div>
                </div>
              </li>
            );
          })}
        </ol>
      ) : null}
      {raw ? (
        <pre className="ts-weather-raw" aria-label={t('airports.weather.rawTaf')}>
          {raw}
        </pre>
      ) : null}
      {remarks ? <p className="ts-weather-meta">{t('airports.weather.remarks', { remarks })}</p> : null}
    </section>
  );
}
