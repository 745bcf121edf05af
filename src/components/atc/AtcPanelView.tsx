import { useTranslation } from 'react-i18next';
import { controllerType, facilityColour, facilityRank, ratingName } from '../../services/atc/types';
import { refreshOnlineData } from '../../services/ownship/onlineDataSync';
import { useAtcStore } from '../../store/atcStore';
import { formatSessionDuration } from '../../utils/atc/sessionDuration';

/** The online controllers, and one controller's details. */
export function AtcPanelView() {
  const { t } = useTranslation();
  const controllers = useAtcStore((s) => s.controllers);
  const sectors = useAtcStore((s) => s.sectors);
  const selected = useAtcStore((s) => s.selectedSectorId);
  const view = useAtcStore((s) => s.atcViewTab);
  const select = useAtcStore((s) => s.setSelectedSectorId);

  if (view === 'detail' && selected) {
    const c = controllers.find((x) => String(x.callsign ?? '') === selected);
    if (c) {
      const type = controllerType(c).type;
      const entry = sectors.find((s) => s.sector.id === selected);
      const range = Number(c.visual_range);
      return (
        <div className="ts-atc-detail" data-testid="atc-detail">
          <h3 className="ts-atc-detail__title">
            <span className="ts-atc-dot" style={{ background: facilityColour(type) }} /> {String(c.callsign)} <small>{type}</small>
          </h3>
          <dl className="ts-kv">
            <dt>{t('atc.frequency')}</dt>
            <dd>{String(c.frequency ?? '---')}</dd>
            <dt>{t('atc.controller')}</dt>
            <dd>
              {String(c.name ?? '---')} ({String(c.cid ?? '')})
            </dd>
            <dt>{t('atc.rating')}</dt>
            <dd>{ratingName(c.rating)}</dd>
            <dt>{t('atc.sessionTime')}</dt>
            <dd>{formatSessionDuration(c.logon_time)}</dd>
            <dt>{t('atc.visualRange')}</dt>
            <dd>{range > 0 ? `${range} NM` : '---'}</dd>
            {entry ? (
              <>
                <dt>{t('atc.aircraft', { count: entry.aircraftCount })}</dt>
                <dd data-testid="atc-load" data-load={entry.loadLevel} data-count={entry.aircraftCount}>
                  {t(`atc.load.${entry.loadLevel}`)}
                </dd>
              </>
            ) : null}
          </dl>
          {Array.isArray(c.text_atis) && c.text_atis.length ? (
            <>
              <h4>{t('atc.infoLine')}</h4>
              {c.text_atis.map((line, i) => (
                <pre key={i} className="ts-atc-info">
                  {String(line)}
                </pre>
              ))}
            </>
          ) : null}
        </div>
      );
    }
  }

  if (!controllers.length) {
    return (
      <div className="ts-empty-state">
        <strong>{t('atc.noData')}</strong>
        <p>{t('atc.noDataDesc')}</p>
        <button type="button" onClick={() => void refreshOnlineData().catch(() => undefined)}>
          {t('atc.refresh')}
        </button>
      </div>
    );
  }
  const sorted = [...controllers].sort(
    (a, b) => facilityRank(controllerType(a).type) - facilityRank(controllerType(b).type) || String(a.callsign ?? '').localeCompare(String(b.callsign ?? '')),
  );
  return (
    <div className="ts-atc-list">
      <h3>{t('atc.sectorList', { count: controllers.length })}</h3>
      <ul>
        {sorted.map((c) => {
          const callsign = String(c.callsign ?? '');
          const type = controllerType(c).type;
          return (
            <li key={callsign}>
              <button
                type="button"
                className={selected === callsign ? 'ts-atc-row is-selected' : 'ts-atc-row'}
                data-callsign={callsign}
                onClick={() => select(selected === callsign ? null : callsign)}
              >
                <span className="ts-atc-dot" style={{ background: facilityColour(type) }} />
                <span className="ts-atc-row__callsign">{callsign}</span>
                <span>{String(c.frequency ?? '')}</span>
                <span className="ts-atc-row__name">{String(c.name ?? '')}</span>
                <span>{formatSessionDuration(c.logon_time)}</span>
                <span>{type}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
