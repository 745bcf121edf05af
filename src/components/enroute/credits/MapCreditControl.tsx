import { useEffect, useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { StrokeIcon } from '../../common/StrokeIcon';
import { useBottomFloatingAnchor } from '../../../hooks/enroute/useBottomFloatingAnchor';
import { useIsTabletUp } from '../../../hooks/shell/useMediaQuery';
import { creditEntries, localiseCreditEntry, shownSourceAttributions } from '../../../services/map/mapCredits';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import './mapCredits.css';

const INFO_ICON = 'M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18zM12 11v6M12 7.5h.01';

interface MapChange {
  type: string;
  dataType?: string;
  sourceDataType?: string;
}

/** Changes that can alter which sources are drawn; tile arrivals cannot. */
function affectsCredits(event: MapChange): boolean {
  if (event.type === 'terrain') return true;
  return event.dataType === 'style' || (event.dataType === 'source' && (event.sourceDataType === 'metadata' || event.sourceDataType === 'visibility'));
}

/** The credits of what the map currently draws, kept up to date as layers are switched. */
function useMapCreditEntries(): string[] {
  const map = useEnrouteMapStore((s) => s.map);
  const styled = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const [entries, setEntries] = useState<string[]>(() => creditEntries([]));

  useEffect(() => {
    if (!map) return;
    let frame = 0;
    const refresh = () => {
      frame = 0;
      const next = creditEntries(shownSourceAttributions(map));
      setEntries((current) => (current.join('\n') === next.join('\n') ? current : next));
    };
    const schedule = (event: MapChange) => {
      if (frame === 0 && affectsCredits(event)) frame = requestAnimationFrame(refresh);
    };
    refresh();
    map.on('styledata', schedule);
    map.on('sourcedata', schedule);
    map.on('terrain', schedule);
    return () => {
      cancelAnimationFrame(frame);
      map.off('styledata', schedule);
      map.off('sourcedata', schedule);
      map.off('terrain', schedule);
    };
  }, [map, styled]);

  return entries;
}

/**
 * The map's credit line behind an info button at the bottom right: open where
 * the map toolbar has room for its labels beside it, folded elsewhere (on
 * phones it sits above the dock).
 */
export function MapCreditControl() {
  const { t } = useTranslation();
  const isTabletUp = useIsTabletUp();
  const { displayMode } = useBottomFloatingAnchor();
  const roomy = isTabletUp && displayMode === 'full';
  const entries = useMapCreditEntries();
  const [open, setOpen] = useState(roomy);
  const textId = useId();

  useEffect(() => setOpen(roomy), [roomy]);

  // Where it starts folded, the open line folds away again once the pilot moves the map.
  const map = useEnrouteMapStore((s) => s.map);
  useEffect(() => {
    if (!map || roomy || !open) return;
    const fold = () => setOpen(false);
    map.on('dragstart', fold);
    return () => {
      map.off('dragstart', fold);
    };
  }, [map, roomy, open]);

  const text = entries.map((entry) => localiseCreditEntry(entry, t)).join(' · ');
  return (
    <div className={['ts-map-credits', isTabletUp ? 'is-wide' : 'is-phone', open ? 'is-open' : ''].join(' ')} data-testid="map-credits">
      {open ? (
        <p id={textId} className="ts-map-credits-text">
          {text}
        </p>
      ) : null}
      <button
        type="button"
        className="ts-map-credits-button"
        aria-label={t('enroute.credits.title')}
        aria-expanded={open}
        aria-controls={open ? textId : undefined}
        onClick={() => setOpen((value) => !value)}
      >
        <StrokeIcon path={INFO_ICON} size={16} />
      </button>
    </div>
  );
}
