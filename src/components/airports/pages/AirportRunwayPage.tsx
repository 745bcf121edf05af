import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { AirportDetailEntry } from '../../../store/airportPanelStore';
import { useAirportWeather } from '../../../hooks/airport/useAirportWeather';
import { groupRunwayEnds, runwaySummary } from '../../../services/infoParse/airportInfoParse';
import { buildRunwayBriefing } from '../../../services/airport/runwayAnalysis';
import { computeRunwayWindMetrics, recommendedRunways } from '../../../utils/airport/runwayUsage';
import { FoldingGroup } from '../shared/FoldingGroup';
import { RunwayCard } from '../shared/RunwayCard';
import { DetailLoading } from './DetailLoading';

export function AirportRunwayPage({ entry }: { entry: AirportDetailEntry | undefined }) {
  const { t, i18n } = useTranslation();
  const icao = typeof entry?.airport?.airport_identifier === 'string' ? entry.airport.airport_identifier : '';
  const { weather } = useAirportWeather(icao);
  const runways = entry?.runways;
  const wind = useMemo(() => {
    const ends = runways ?? [];
    const metrics = computeRunwayWindMetrics(ends, weather);
    return {
      metrics,
      favoured: new Set(recommendedRunways(ends, weather)),
      briefing: weather?.metar ? buildRunwayBriefing(ends, weather, metrics, undefined, i18n.language) : null,
    };
  }, [runways, weather, i18n.language]);

  if (!entry || entry.sectionLoading.runway) return <DetailLoading />;
  const summary = runwaySummary(entry.runways);
  return (
    <div className="ts-airport-page">
      <p className="ts-airport-summary">
        {summary.longestMetres === null
          ? t('airports.runway.summaryShort', { pairs: summary.pairs, runways: summary.runways })
          : t('airports.runway.summary', { pairs: summary.pairs, runways: summary.runways, length: summary.longestMetres })}
      </p>
      {wind.briefing?.windSummary ? (
        <section className="ts-runway-briefing" aria-label={t('airports.runwayWind.briefing')}>
          <p>{wind.briefing.windSummary}</p>
          {wind.briefing.recommendation ? <p className="ts-runway-briefing-advice">{wind.briefing.recommendation}</p> : null}
        </section>
      ) : null}
      {groupRunwayEnds(entry.runways).map((group) => (
        <FoldingGroup key={group.key} title={group.title}>
          {group.cards.map((ends, index) => (
            <RunwayCard key={index} title={group.title} ends={ends} wind={wind.metrics} favoured={wind.favoured} />
          ))}
        </FoldingGroup>
      ))}
    </div>
  );
}
