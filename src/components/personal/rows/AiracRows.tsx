import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useAiracCacheStore } from '../../../store/airacCacheStore';
import { useAtcStore } from '../../../store/atcStore';
import { formatCycleDate } from '../../../utils/airac/airacTimeline';
import { AiracTimelineRuler } from '../airac/AiracTimelineRuler';

/** The current AIRAC cycle, the cycle timeline and the sector data's version. */
export function AiracRows() {
  const { t, i18n } = useTranslation();
  const { airacs, current, loading, error, fetchAiracs } = useAiracCacheStore();
  const version = useAtcStore((s) => s.navdataVersion);
  useEffect(() => {
    void fetchAiracs();
  }, [fetchAiracs]);
  return (
    <>
      <div className="ts-settings-row">
        <span className="ts-settings-row__label">{t('settings.airac.current')}</span>
        <span data-testid="airac-current">
          {error ? <span role="alert">{error}</span> : loading ? '…' : current ? `AIRAC ${current.airac_name}` : t('settings.airac.noCurrent')}
        </span>
      </div>
      {!error && !loading ? <AiracTimelineRuler cycles={airacs} /> : null}
      <div className="ts-settings-row">
        <span className="ts-settings-row__label">{t('settings.airac.sectorData')}</span>
        <span data-testid="sector-version">
          {version
            ? t('settings.airac.sectorVersion', { version: String(version.version_id), date: formatCycleDate(String(version.update_date), i18n.language) })
            : t('settings.airac.sectorNone')}
        </span>
      </div>
    </>
  );
}
