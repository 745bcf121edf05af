import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { refreshOnlineData } from '../../services/ownship/onlineDataSync';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useUserStore } from '../../store/userStore';
import { resolveOwnshipPilot } from '../../utils/ownship/resolveOwnshipPilot';
import { formatLatitudeDms, formatLongitudeDms } from '../../utils/geo/formatDms';

function signed(value: unknown): string {
  const n = Number(value);
  return Number.isFinite(n) ? `${n >= 0 ? '+' : ''}${n.toFixed(1)}°` : '---';
}

/** The own aircraft's data as the network reports it. */
export function OwnshipPanelView() {
  const { t, i18n } = useTranslation();
  const trafficEnabled = useEnrouteMapStore((s) => s.trafficEnabled);
  const pilots = useEnrouteMapStore((s) => s.pilots);
  const ownCallsign = useEnrouteMapStore((s) => s.ownshipCallsign);
  const locate = useEnrouteMapStore((s) => s.locateEnabled);
  const toggleLocate = useEnrouteMapStore((s) => s.toggleLocateEnabled);
  const userId = useUserStore((s) => s.userId);
  const [updatedAt, setUpdatedAt] = useState(() => Date.now());
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => setUpdatedAt(Date.now()), [pilots]);
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  const refresh = () => void refreshOnlineData().catch(() => undefined);

  if (!trafficEnabled) {
    return (
      <div className="ts-empty-state">
        <strong>{t('ownship.panel.trafficOffTitle')}</strong>
        <p>{t('ownship.panel.trafficOffDesc')}</p>
      </div>
    );
  }
  const own = resolveOwnshipPilot(pilots, userId, ownCallsign);
  if (!own) {
    return (
      <div className="ts-empty-state">
        <strong>{t('ownship.panel.noDataTitle')}</strong>
        <p>{t('ownship.panel.noDataDesc')}</p>
        <button type="button" onClick={refresh}>
          {t('ownship.panel.manualRefresh')}
        </button>
      </div>
    );
  }
  const plan = own.flight_plan ?? null;
  const age = Math.max(0, Math.floor((now - updatedAt) / 1000));
  const ageText =
    age < 5
      ? t('ownship.panel.timeJustNow')
      : age < 60
        ? t('ownship.panel.timeSecondsAgo', { seconds: age })
        : t('ownship.panel.timeMinutesSecondsAgo', { minutes: Math.floor(age / 60), seconds: age % 60 });
  const dot = age < 5 ? '#22c55e' : age < 15 ? '#eab308' : age < 25 ? '#f97316' : '#ef4444';
  const heading = Number(own.heading);
  const row = (label: string, value: string | undefined | null) =>
    value ? (
      <>
        <dt>{label}</dt>
        <dd>{value}</dd>
      </>
    ) : null;
  return (
    <div className="ts-ownship" data-testid="ownship-view" data-callsign={String(own.callsign ?? '')}>
      <h3>{t('ownship.panel.flightInfo')}</h3>
      <dl className="ts-kv">
        {row(t('ownship.panel.callsign'), String(own.callsign ?? ''))}
        {row(t('ownship.panel.pilot'), own.name || '---')}
        {row('CID', String(own.cid ?? ''))}
        {row(t('ownship.panel.aircraft'), plan?.aircraft)}
        {row(t('ownship.panel.route'), plan?.departure || plan?.arrival ? `${plan?.departure ?? ''} → ${plan?.arrival ?? ''}` : null)}
        {row(t('ownship.panel.alternate'), plan?.alternate)}
        {row(t('ownship.panel.plan'), plan?.route)}
      </dl>
      <h3>{t('ownship.panel.flightStatus')}</h3>
      <dl className="ts-kv">
        {row(t('ownship.panel.altitude'), `${Number(own.altitude ?? 0).toLocaleString(i18n.language)} ft`)}
        {row(t('ownship.panel.groundspeed'), `${Math.round(Number(own.groundspeed ?? 0))} kt`)}
        {row(t('ownship.panel.heading'), Number.isFinite(heading) ? `${String(Math.round(heading) % 360).padStart(3, '0')}°` : '---')}
        {row(t('ownship.panel.pitch'), signed(own.pitch))}
        {row(t('ownship.panel.bank'), signed(own.bank))}
        {row(t('ownship.panel.transponder'), String(own.transponder ?? ''))}
        {row(t('ownship.panel.server'), own.server)}
      </dl>
      <h3>
        {t('ownship.panel.positionReceived')}{' '}
        <button type="button" onClick={refresh}>
          {t('ownship.panel.manualRefresh')}
        </button>
      </h3>
      <dl className="ts-kv">
        {row(t('ownship.panel.source'), 'FSD')}
        {row(t('ownship.panel.latitude'), formatLatitudeDms(Number(own.latitude)))}
        {row(t('ownship.panel.longitude'), formatLongitudeDms(Number(own.longitude)))}
        {row(t('ownship.panel.updatedAt'), new Date(updatedAt).toLocaleString(i18n.language, { hour12: false }))}
        <dt>
          <span className="ts-atc-dot" style={{ background: dot }} />
        </dt>
        <dd>{ageText}</dd>
      </dl>
      <div className="ts-ownship__buttons">
        <button type="button" onClick={toggleLocate}>
          {locate ? t('ownship.panel.mapTrackOn') : t('ownship.panel.mapTrackOff')}
        </button>
        <button type="button" disabled>
          {t('ownship.panel.svEnter')}
        </button>
      </div>
    </div>
  );
}
