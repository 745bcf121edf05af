import { useTranslation } from 'react-i18next';
import type { AirportDetailEntry } from '../../../store/airportPanelStore';
import {
  formatFrequencyMhz,
  frequencyLabel,
  groupFrequencies,
  isVoiceFrequency,
} from '../../../services/infoParse/frequencyParse';
import { FoldingGroup } from '../shared/FoldingGroup';
import { DetailLoading } from './DetailLoading';

export function AirportFrequencyPage({ entry }: { entry: AirportDetailEntry | undefined }) {
  const { t } = useTranslation();
  if (!entry || entry.sectionLoading.frequency) return <DetailLoading />;
  return (
    <div className="ts-airport-page">
      {groupFrequencies(entry.frequencies, t).map((group) => (
        <FoldingGroup key={group.code} title={group.title} badge={group.items.length}>
          <ul className="ts-frequency-list">
            {group.items.map((record, index) => (
              <li key={String(record.pk_id ?? index)} className="ts-frequency-row">
                <span className="ts-frequency-label">{frequencyLabel(record)}</span>
                <span className="ts-frequency-value">{formatFrequencyMhz(record.communication_frequency)}</span>
                {isVoiceFrequency(record) ? <span className="ts-airport-tag">{t('airports.frequency.voice')}</span> : null}
              </li>
            ))}
          </ul>
        </FoldingGroup>
      ))}
    </div>
  );
}
