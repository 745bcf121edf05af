import { useTranslation } from 'react-i18next';
import type { AirportRecord } from '../../../services/api/services/info';
import { locateAirportReferencePoint } from '../../../services/airport/airportMapService';
import { airportInfoGroups } from '../../../services/infoParse/airportInfoParse';
import { FoldingGroup } from '../shared/FoldingGroup';

export function AirportInfoPage({ airport }: { airport: AirportRecord }) {
  const { t } = useTranslation();
  return (
    <div className="ts-airport-page">
      <h3 className="ts-airport-page-heading">{t('airports.info.overview')}</h3>
      {airportInfoGroups(airport).map((group) => (
        <FoldingGroup
          key={group.id}
          title={t(group.titleKey)}
          actions={
            group.id === 'location' ? (
              <button type="button" className="ts-airport-chip-button" onClick={() => locateAirportReferencePoint(airport)}>
                {t('airports.info.locateRefPoint')}
              </button>
            ) : null
          }
        >
          <dl className="ts-airport-fields">
            {group.fields.map((field) => (
              <div key={field.labelKey} className="ts-airport-field">
                <dt>{t(field.labelKey)}</dt>
                <dd>{field.value}</dd>
              </div>
            ))}
          </dl>
        </FoldingGroup>
      ))}
    </div>
  );
}
