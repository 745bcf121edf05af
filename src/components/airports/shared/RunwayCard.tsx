import { useTranslation } from 'react-i18next';
import { runwayCardView, type RunwayCardEnds } from '../../../services/infoParse/airportInfoParse';

function metres(value: number | null, missing: string): string {
  return value === null ? missing : `${value} m`;
}

/** The ends of one physical runway (or one lone end, such as a helipad) with its dimensions and approach aid. */
export function RunwayCard({ title, ends }: { title: string; ends: RunwayCardEnds }) {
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
