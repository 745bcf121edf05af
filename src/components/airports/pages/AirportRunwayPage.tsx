import { useTranslation } from 'react-i18next';
import type { AirportDetailEntry } from '../../../store/airportPanelStore';
import { groupRunwayEnds, runwaySummary } from '../../../services/infoParse/airportInfoParse';
import { FoldingGroup } from '../shared/FoldingGroup';
import { RunwayCard } from '../shared/RunwayCard';
import { DetailLoading } from './DetailLoading';

export function AirportRunwayPage({ entry }: { entry: AirportDetailEntry | undefined }) {
  const { t } = useTranslation();
  if (!entry || entry.sectionLoading.runway) return <DetailLoading />;
  const summary = runwaySummary(entry.runways);
  return (
    <div className="ts-airport-page">
      <p className="ts-airport-summary">
        {summary.longestMetres === null
          ? t('airports.runway.summaryShort', { pairs: summary.pairs, runways: summary.runways })
          : t('airports.runway.summary', { pairs: summary.pairs, runways: summary.runways, length: summary.longestMetres })}
      </p>
      {groupRunwayEnds(entry.runways).map((group) => (
        <FoldingGroup key={group.key} title={group.title}>
          {group.cards.map((ends, index) => (
            <RunwayCard key={index} title={group.title} ends={ends} />
          ))}
        </FoldingGroup>
      ))}
    </div>
  );
}
