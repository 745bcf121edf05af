import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';

/** Off axis when the rounded bearing or pitch exceeds half a degree. */
export function isOffAxis(bearing: number, pitch: number): boolean {
  const b = Math.round(bearing * 10) / 10;
  const p = Math.round(pitch * 2) / 2;
  return Math.abs(b) > 0.5 || p > 0.5;
}

export function MapNorthResetButton() {
  const { t } = useTranslation();
  const map = useEnrouteMapStore((s) => s.map);
  const [view, setView] = useState({ bearing: 0, pitch: 0 });

  useEffect(() => {
    if (!map) return;
    // Runs every frame while the map moves: re-render only when the rounded view changes.
    const onMove = () => {
      const bearing = Math.round(map.getBearing() * 10) / 10;
      const pitch = Math.round(map.getPitch() * 2) / 2;
      setView((previous) => (previous.bearing === bearing && previous.pitch === pitch ? previous : { bearing, pitch }));
    };
    onMove();
    map.on('move', onMove);
    return () => {
      map.off('move', onMove);
    };
  }, [map]);

  const visible = isOffAxis(view.bearing, view.pitch);
  const tilt = Math.min(view.pitch, 70);
  return (
    <button
      type="button"
      className={visible ? 'ts-north-reset is-visible' : 'ts-north-reset'}
      aria-label={t('enroute.northReset')}
      aria-hidden={visible ? undefined : true}
      tabIndex={visible ? 0 : -1}
      data-testid="map-north-reset"
      onClick={() => map?.easeTo({ bearing: 0, pitch: 0, duration: 450 })}>
      <svg
        width="22"
        height="22"
        viewBox="0 0 22 22"
        style={{ transform: `perspective(120px) rotateX(${tilt}deg) rotate(${-view.bearing}deg)` }}
        aria-hidden="true">
        <path d="M11 2l4 9h-8z" fill="#dc2626" />
        <path d="M11 20l-4-9h8z" fill="currentColor" opacity="0.6" />
      </svg>
    </button>
  );
}
