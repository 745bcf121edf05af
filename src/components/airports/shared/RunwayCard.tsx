import { useTranslation } from 'react-i18next';
import { runwayCardView, type RunwayCardEnds } from '../../../services/infoParse/airportInfoParse';
import {
  crosswindTone,
  runwayCardAlongWindTone,
  type RunwayWindFigures,
  type RunwayWindMetrics,
} from '../../../utils/airport/runwayUsage';

function metres(value: number | null, missing: string): string {
  return value === null ? missing : `${value} m`;
}

/** One end's wind: the along-runway figure with an arrow, the crosswind and its side, and a head/tail tag. */
function RunwayWindLine({ figures }: { figures: RunwayWindFigures }) {
  const { t } = useTranslation();
  const tail = figures.alongWindKt < 0;
  return (
    <div className="ts-runway-wind">
      <span className={`ts-runway-wind-value is-${runwayCardAlongWindTone(figures.alongWindKt)}`}>
        {`${tail ? '↑' : '↓'} ${Math.abs(figures.alongWindKt).toFixed(1)} kt`}
      </span>
      <span className={`ts-runway-wind-value is-${crosswindTone(figures.crosswindKt)}`}>
        {`⇄ ${figures.crosswindKt.toFixed(1)} kt ${t(figures.crosswindFrom === 'left' ? 'airports.runwayWind.fromLeft' : 'airports.runwayWind.fromRight')}`}
      </span>
      <span className={`ts-airport-tag is-${runwayCardAlongWindTone(figures.alongWindKt)}`}>
        {t(tail ? 'airports.runwayWind.tailwind' : 'airports.runwayWind.headwind')}
      </span>
    </div>
  );
}

/** The ends of one physical runway (or one lone end, such as a helipad) with its dimensions and approach aid. */
export function RunwayCard({
  title,
  ends,
  wind = {},
  favoured = new Set(),
}: {
  title: string;
  ends: RunwayCardEnds;
  wind?: RunwayWindMetrics;
  favoured?: ReadonlySet<string>;
}) {
  const { t } = useTranslation();
  const view = runwayCardView(ends);
  const notAvailable = t('airports.runway.notAvailable');
  return (
    <article className="ts-runway-card" aria-label={title}>
      <div className={view.ends.length === 1 ? 'ts-runway-card-ends is-single' : 'ts-runway-card-ends'}>
        {view.ends.map((end, index) => (
          <div key={index} className="ts-runway-card-end">
            <span className="ts-runway-card-ident">{end.identifier}</span>
            <span className="ts-runway-card-bearing">{end.bearing}</span>
          </div>
        ))}
      </div>
      {ends.map((end) => {
        const figures = wind[end.runway_identifier];
        if (!figures) return null;
        return (
          <div key={end.runway_identifier} className="ts-runway-card-wind" data-runway={end.runway_identifier}>
            <span className="ts-runway-card-wind-ident">
              {end.runway_identifier}
              {favoured.has(end.runway_identifier) ? (
                <span className="ts-airport-tag is-success ts-runway-favoured">{t('airports.runwayWind.favoured')}</span>
              ) : null}
            </span>
            <RunwayWindLine figures={figures} />
          </div>
        );
      })}
      <div className="ts-runway-card-title">
        <span>{title}</span>
      </div>
      <dl className="ts-runway-card-facts">
        <div>
          <dt>{t('airports.runway.length')}</dt>
          <dd>{metres(view.lengthMetres, notAvailable)}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.width')}</dt>
          <dd>{metres(view.widthMetres, notAvailable)}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.thresholdElevation')}</dt>
          <dd>{view.thresholdElevationMetres === null ? '—' : `${view.thresholdElevationMetres} m`}</dd>
        </div>
        <div>
          <dt>{t('airports.runway.approachAid')}</dt>
          <dd>{view.approachAid ?? notAvailable}</dd>
        </div>
      </dl>
    </article>
  );
}
