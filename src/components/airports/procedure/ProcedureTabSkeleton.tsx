import { useTranslation } from 'react-i18next';

export function ProcedureTabSkeleton() {
  const { t } = useTranslation();
  return (
    <div className="ts-weather-skeleton ts-procedure-skeleton" role="status" aria-label={t('airports.procedure.loading')}>
      <span className="ts-weather-shimmer is-title" />
      <span className="ts-weather-shimmer" />
      <span className="ts-weather-shimmer is-block" />
      <span className="ts-weather-shimmer is-block" />
      <span className="ts-weather-shimmer is-block" />
    </div>
  );
}
