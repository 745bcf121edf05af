import { useTranslation } from 'react-i18next';

/** The frame of a tab whose content arrives in a later version. */
export function AirportTabNotAvailable() {
  const { t } = useTranslation();
  return (
    <p className="ts-airport-status" role="status">
      {t('airports.common.tabNotAvailable')}
    </p>
  );
}
