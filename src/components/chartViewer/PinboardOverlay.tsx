import { useDeferredValue, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { chartCategoryConfig } from '../../configs/charts/airportChartCategoryConfig';
import { usePinboardList } from '../../hooks/charts/usePinboardList';
import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';
import { getPinboard, setChartPinned } from '../../services/charts/pinboard';
import { usePinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { openChartByItem } from '../../viewModels/charts/openChartByItem';
import { FloatingPanel } from '../common/sheet/FloatingPanel';
import { ToolbarIcons, PinIcon } from './chartIcons';
import { pinboardGroups } from './pinboardGroups';
import './charts.css';

const FADE_MS = 240;

function PinboardBody() {
  const { t } = useTranslation();
  const pins = usePinboardList();
  const { query, setQuery, expandedAirports, toggleAirport, close } = usePinboardOverlayStore();
  const deferredQuery = useDeferredValue(query);
  const [load, setLoad] = useState<{ phase: 'loading' | 'ready' } | { phase: 'error'; message: string }>({ phase: 'loading' });

  useEffect(() => {
    let live = true;
    getPinboard().then(
      () => live && setLoad({ phase: 'ready' }),
      (error: unknown) => live && setLoad({ phase: 'error', message: error instanceof Error && error.message ? error.message : t('pinboard.fetchFailed') }),
    );
    return () => {
      live = false;
    };
  }, [t]);

  const groups = pinboardGroups(pins ?? [], deferredQuery);
  return (
    <>
      <input
        type="search"
        className="ts-airport-search-input"
        value={query}
        placeholder={t('pinboard.search')}
        aria-label={t('pinboard.search')}
        autoComplete="off"
        onChange={(event) => setQuery(event.target.value)}
      />
      <div className="ts-pinboard-body">
        {load.phase === 'loading' && !pins ? (
          <p className="ts-airport-status" role="status">
            {t('pinboard.loading')}
          </p>
        ) : null}
        {load.phase === 'error' ? (
          <p className="ts-airport-status is-error" role="alert">
            {load.message}
          </p>
        ) : null}
        {load.phase !== 'loading' && groups.length === 0 && load.phase !== 'error' ? <p className="ts-airport-summary">{t('pinboard.empty')}</p> : null}
        {groups.map((group) => {
          const expanded = expandedAirports[group.airport] ?? true;
          return (
            <section key={group.airport} className="ts-airport-group">
              <div className="ts-airport-group-head">
                <button type="button" className="ts-airport-group-toggle" aria-expanded={expanded} onClick={() => toggleAirport(group.airport)}>
                  <span className="ts-airport-group-chevron" aria-hidden="true">
                    {expanded ? '▾' : '▸'}
                  </span>
                  <span className="ts-airport-group-title">{`${group.airport} (${group.charts.length})`}</span>
                </button>
              </div>
              {expanded ? (
                <ul className="ts-chart-list">
                  {group.charts.map((pin) => (
                    <li key={pin.chart_id} className={`ts-pinboard-row ${chartCategoryConfig(pin.category).colorClassName}`} data-chart-id={pin.chart_id}>
                      <button
                        type="button"
                        className="ts-chart-row-open"
                        onClick={() => {
                          close();
                          void openChartByItem(pin);
                        }}
                      >
                        <span className="ts-chart-row-name">{pin.name}</span>
                      </button>
                      <button
                        type="button"
                        className="ts-chart-icon-button"
                        aria-label={t('pinboard.unpin')}
                        title={t('pinboard.unpin')}
                        aria-pressed="true"
                        onClick={() => void setChartPinned(pin.chart_id, false).catch((e: unknown) => console.warn('[pinboard] unpin refused', e))}
                      >
                        <PinIcon filled />
                      </button>
                    </li>
                  ))}
                </ul>
              ) : null}
            </section>
          );
        })}
      </div>
    </>
  );
}

function PinboardHeader({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="ts-pinboard-head">
      <span>{t('pinboard.title')}</span>
      <button type="button" className="ts-chart-icon-button" aria-label={t('pinboard.close')} onClick={onClose}>
        {ToolbarIcons.close}
      </button>
    </div>
  );
}

/** The pilot's pinned charts by airport: a card beside the panels, a bottom sheet on phones. */
export function PinboardOverlay() {
  const { t } = useTranslation();
  const open = usePinboardOverlayStore((s) => s.open);
  const close = usePinboardOverlayStore((s) => s.close);
  const { isTabletUp } = useLeftContentLayout();
  const [mounted, setMounted] = useState(open);
  const [shown, setShown] = useState(false);

  useEffect(() => {
    if (open) {
      setMounted(true);
      // Two frames: mounted first, then faded in.
      let second = 0;
      const first = requestAnimationFrame(() => {
        second = requestAnimationFrame(() => setShown(true));
      });
      return () => {
        cancelAnimationFrame(first);
        cancelAnimationFrame(second);
      };
    }
    setShown(false);
    const timer = setTimeout(() => setMounted(false), FADE_MS);
    return () => clearTimeout(timer);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, close]);

  if (!isTabletUp) {
    return (
      <FloatingPanel id="pinboard-mobile-panel" open={open} onOpenChange={(next) => !next && close()} initialSnap="70" showBackdrop label={t('pinboard.title')}>
        <PinboardHeader onClose={close} />
        {open ? <PinboardBody /> : null}
      </FloatingPanel>
    );
  }
  if (!mounted) return null;
  return (
    <>
      <div className={shown ? 'ts-pinboard-backdrop is-shown' : 'ts-pinboard-backdrop'} onClick={close} aria-hidden="true" />
      <div className={shown ? 'ts-pinboard-card is-shown' : 'ts-pinboard-card'} role="dialog" aria-label={t('pinboard.title')}>
        <PinboardHeader onClose={close} />
        {open ? <PinboardBody /> : null}
      </div>
    </>
  );
}
