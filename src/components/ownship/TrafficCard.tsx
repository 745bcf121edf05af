import type { Map as MapLibreMap } from 'maplibre-gl';
import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { serviceAddresses } from '../../configs/app/serviceAddresses';
import type { OnlinePilotRecord } from '../../services/atc/types';
import './trafficCard.css';

export interface CardTarget {
  callsign: string;
  /** Where the click was; none when opened from search. */
  openedAt: { x: number; y: number } | null;
  key: number;
}

const DETACH_PX = 12;
const EMERGENCY = new Set(['7500', '7600', '7700']);

/** The club's web map page of one pilot. */
export function onlineMapAddress(callsign: string): string {
  return `${serviceAddresses.onlineMapBase}/?track=${encodeURIComponent(callsign)}`;
}

function nearestEdgePoint(rect: { left: number; top: number; width: number; height: number }, x: number, y: number) {
  return {
    x: Math.min(Math.max(x, rect.left), rect.left + rect.width),
    y: Math.min(Math.max(y, rect.top), rect.top + rect.height),
  };
}

/** A pilot's information card, hanging below its aircraft; dragged away it stays linked by a leader line. */
export function TrafficCard({ map, pilot, onClose }: { map: MapLibreMap; target: CardTarget; pilot: OnlinePilotRecord; onClose: () => void }) {
  const { t } = useTranslation();
  const [anchor, setAnchor] = useState<{ x: number; y: number } | null>(null);
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [visible, setVisible] = useState(false);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const cardRef = useRef<HTMLDivElement | null>(null);
  const drag = useRef<{ x: number; y: number; start: { x: number; y: number } } | null>(null);
  const lat = Number(pilot.latitude), lon = Number(pilot.longitude);

  useEffect(() => {
    const place = () => {
      if (!Number.isFinite(lat) || !Number.isFinite(lon)) return;
      const p = map.project([lon, lat]);
      setAnchor({ x: p.x, y: p.y });
    };
    place();
    map.on('move', place);
    return () => {
      map.off('move', place);
    };
  }, [map, lat, lon]);

  useEffect(() => {
    let second = 0;
    const first = requestAnimationFrame(() => (second = requestAnimationFrame(() => setVisible(true))));
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, []);

  useLayoutEffect(() => {
    const el = cardRef.current;
    if (el) setSize({ width: el.offsetWidth, height: el.offsetHeight });
  }, [pilot, anchor]);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if ((event.target as HTMLElement).closest('a, button')) return;
    drag.current = { x: event.clientX, y: event.clientY, start: offset };
    event.currentTarget.setPointerCapture(event.pointerId);
    map.dragPan.disable();
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    setOffset({ x: d.start.x + event.clientX - d.x, y: d.start.y + event.clientY - d.y });
  };
  const endDrag = () => {
    if (!drag.current) return;
    drag.current = null;
    map.dragPan.enable();
  };

  if (!anchor) return null;
  const left = anchor.x + offset.x - size.width / 2;
  const top = anchor.y + 8 + offset.y;
  const detached = Math.hypot(offset.x, offset.y) >= DETACH_PX;
  const edge = nearestEdgePoint({ left, top, width: size.width, height: size.height }, anchor.x, anchor.y);
  const callsign = String(pilot.callsign ?? '');
  const plan = pilot.flight_plan ?? null;
  const squawk = pilot.transponder === undefined || pilot.transponder === null ? '' : String(pilot.transponder);
  const altitude = Number(pilot.altitude);
  const groundspeed = Number(pilot.groundspeed) || 0;
  const container = map.getContainer();

  return createPortal(
    <>
      {detached ? (
        <svg className="ts-traffic-card-leader" width="100%" height="100%" aria-hidden="true">
          <line x1={anchor.x} y1={anchor.y} x2={edge.x} y2={edge.y} stroke="#00D2FF" strokeWidth={1.5} strokeDasharray="5 4" strokeOpacity={0.8} />
        </svg>
      ) : null}
      <div
        ref={cardRef}
        className={`ts-traffic-card${visible ? ' is-visible' : ''}${detached ? ' is-detached' : ''}`}
        style={{ left, top }}
        data-callsign={callsign}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      >
        <div className="ts-traffic-card__handle" title={t('ownship.card.dragTitle')}>
          {t('ownship.card.linkedTo', { callsign })}
          <button type="button" className="ts-traffic-card__close" aria-label={t('ownship.card.close')} onClick={onClose}>
            ×
          </button>
        </div>
        <div className="ts-traffic-card__callsign">{callsign}</div>
        {plan?.departure || plan?.arrival ? (
          <div className="ts-traffic-card__route">
            DEP {plan?.departure || '---'} → ARR {plan?.arrival || '---'}
          </div>
        ) : null}
        <div className="ts-traffic-card__chips">
          {plan?.aircraft ? <span className="ts-chip">{plan.aircraft}</span> : null}
          <span className="ts-chip">CID {pilot.cid === undefined || pilot.cid === null ? '' : String(pilot.cid)}</span>
          {pilot.name ? <span className="ts-chip">{pilot.name}</span> : null}
          <span className="ts-chip">
            SQ{' '}
            <span data-ts-sq="" className={EMERGENCY.has(squawk) ? 'ts-traffic-card__emergency' : undefined}>
              {squawk}
            </span>
          </span>
        </div>
        <div className="ts-traffic-card__chips">
          <span className="ts-chip">
            FL <span data-ts-fl="">{Number.isFinite(altitude) ? Math.round(altitude / 100) : '---'}</span>
          </span>
          <span className="ts-chip">
            GS <span data-ts-gs="">{groundspeed ? `${Math.round(groundspeed)} kt` : '0'}</span>
          </span>
        </div>
        <a className="ts-traffic-card__link" href={onlineMapAddress(callsign)} target="_blank" rel="noopener noreferrer">
          {t('ownship.card.openOnlineMap')}
        </a>
      </div>
    </>,
    container,
  );
}
