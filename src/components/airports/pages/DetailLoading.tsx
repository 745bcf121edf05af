import { useTranslation } from 'react-i18next';

export function DetailLoading() {
  const { t } = useTranslation();
  return (
    <p className="ts-airport-status" role="status">
      <span className="ts-airport-spinner" aria-hidden="true" />
      {t('airports.common.detailLoading')}
    </p>
  );
}
