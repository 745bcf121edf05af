import { useTranslation } from 'react-i18next';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import type { TrafficIconTheme } from '../../../store/enrouteMapPreferences';
import { ChoiceButtons } from './ChoiceButtons';
import { SwitchRow } from './SwitchRow';

const INTERVALS = ['10000', '15000', '20000', '30000'] as const;

/** Online traffic on the map: on or off, how often, how it looks. */
export function TrafficRows() {
  const { t } = useTranslation();
  const s = useEnrouteMapStore();
  return (
    <>
      <SwitchRow label={t('settings.traffic.enable')} checked={s.trafficEnabled} onChange={s.setTrafficEnabled} />
      <SwitchRow label={t('settings.traffic.atc')} checked={s.atcEnabled} onChange={s.setAtcEnabled} />
      <ChoiceButtons
        label={t('settings.traffic.interval')}
        choices={INTERVALS.map((v) => ({ value: v, label: t('settings.traffic.seconds', { value: Number(v) / 1000 }) }))}
        value={String(s.trafficRefreshInterval) as (typeof INTERVALS)[number]}
        onChange={(v) => s.setTrafficRefreshInterval(Number(v))}
      />
      <ChoiceButtons<TrafficIconTheme>
        label={t('settings.traffic.iconTheme')}
        choices={[
          { value: 'classic', label: t('settings.traffic.themeClassic') },
          { value: 'simulation', label: t('settings.traffic.themeSimulation') },
        ]}
        value={s.trafficIconTheme}
        onChange={s.setTrafficIconTheme}
      />
      <SwitchRow label={t('settings.traffic.labels')} checked={s.showTrafficLabel} onChange={s.setShowTrafficLabel} />
      <SwitchRow label={t('settings.traffic.halo')} checked={s.ownshipHaloEnabled} onChange={s.setOwnshipHaloEnabled} />
    </>
  );
}
