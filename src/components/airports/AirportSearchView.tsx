import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { tabletUpMediaQuery } from '../../configs/ui/primaryPanelRegistry';
import { useMediaQuery } from '../../hooks/shell/useMediaQuery';
import { useAirportPanelData } from '../../hooks/airport/useAirportPanelData';
import { deleteHistoryEntries, openAirport } from '../../services/airport/airportPanelService';
import type { AirportRecord } from '../../services/api/services/info';
import { useAirportPanelStore, type AirportHistoryItem } from '../../store/airportPanelStore';
import { AIRPORT_SEARCH_MIN_CHARS } from '../../utils/airport/airportSearchRequest';
import { AirportIcon } from './shared/AirportIcon';

/** Whether Enter may open the first result: only results that answer the text in the box. */
export function canOpenFirstResult(state: {
  searching: boolean;
  query: string;
  searchResults: readonly unknown[];
  searchResultsKeyword: string;
}): boolean {
  const text = state.query.trim();
  return (
    !state.searching &&
    text.length >= AIRPORT_SEARCH_MIN_CHARS &&
    state.searchResults.length > 0 &&
    state.searchResultsKeyword === text
  );
}

/** The second line of a row: the name, then " · " and the IATA code when there is one. */
function secondLine(airport: AirportRecord): string {
  const name = typeof airport.airport_name === 'string' ? airport.airport_name : '';
  const iata = typeof airport.iata_ata_designator === 'string' ? airport.iata_ata_designator.trim() : '';
  return iata ? `${name} · ${iata}` : name;
}

function AirportRowContent({ airport }: { airport: AirportRecord }) {
  return (
    <>
      <AirportIcon ifr={airport.ifr_capability === 'Y'} />
      <span className="ts-airport-row-text">
        <span className="ts-airport-row-ident">{airport.airport_identifier}</span>
        <span className="ts-airport-row-sub">{secondLine(airport)}</span>
      </span>
    </>
  );
}

function Spinner({ label }: { label: string }) {
  return (
    <p className="ts-airport-status" role="status">
      <span className="ts-airport-spinner" aria-hidden="true" />
      {label}
    </p>
  );
}

interface ContextMenuState {
  item: AirportHistoryItem;
  x: number;
  y: number;
}

function HistoryContextMenu({ menu, onClose }: { menu: ContextMenuState; onClose: () => void }) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKey);
    ref.current?.querySelector('button')?.focus();
    return () => {
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [onClose]);
  return (
    <div ref={ref} className="ts-airport-menu" role="menu" style={{ left: menu.x, top: menu.y }}>
      <button
        type="button"
        role="menuitem"
        onClick={() => {
          onClose();
          void openAirport(menu.item.airport);
        }}
      >
        {t('airports.search.viewDetail')}
      </button>
      <button
        type="button"
        role="menuitem"
        className="is-danger"
        onClick={() => {
          onClose();
          void deleteHistoryEntries([menu.item.historyId]);
        }}
      >
        {t('airports.search.deleteRecord')}
      </button>
    </div>
  );
}

function HistorySection({ folded }: { folded: boolean }) {
  const { t } = useTranslation();
  const isDesktop = useMediaQuery(tabletUpMediaQuery);
  const history = useAirportPanelStore((s) => s.history);
  const loadingHistory = useAirportPanelStore((s) => s.loadingHistory);
  const selectedIds = useAirportPanelStore((s) => s.selectedHistoryIds);
  const setSelectedIds = useAirportPanelStore((s) => s.setSelectedHistoryIds);
  const [open, setOpen] = useState(true);
  const [managing, setManaging] = useState(false);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);

  useEffect(() => {
    if (folded) setOpen(false);
  }, [folded]);

  const ticked = new Set(selectedIds.map(String));
  const allTicked = history.length > 0 && history.every((item) => ticked.has(String(item.historyId)));
  const toggle = (id: string | number) =>
    setSelectedIds(ticked.has(String(id)) ? selectedIds.filter((x) => String(x) !== String(id)) : [...selectedIds, id]);

  const onContextMenu = (event: MouseEvent, item: AirportHistoryItem) => {
    if (!isDesktop || managing) return;
    event.preventDefault();
    setMenu({ item, x: event.clientX, y: event.clientY });
  };

  return (
    <section className="ts-airport-history">
      <div className="ts-airport-group-head">
        <button type="button" className="ts-airport-group-toggle" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
          <span className="ts-airport-group-chevron" aria-hidden="true">
            {open ? '▾' : '▸'}
          </span>
          <span className="ts-airport-group-title">{t('airports.search.history')}</span>
        </button>
        {open && history.length > 0 ? (
          <button
            type="button"
            className="ts-airport-chip-button"
            onClick={() => {
              setManaging((v) => !v);
              setSelectedIds([]);
            }}
          >
            {managing ? t('airports.search.cancelManage') : t('airports.search.manage')}
          </button>
        ) : null}
      </div>
      {open ? (
        <div className="ts-airport-group-body">
          {managing ? (
            <div className="ts-airport-manage-bar">
              <button type="button" className="ts-airport-chip-button" onClick={() => setSelectedIds(allTicked ? [] : history.map((h) => h.historyId))}>
                {allTicked ? t('airports.search.deselectAll') : t('airports.search.selectAll')}
              </button>
              <button
                type="button"
                className="ts-airport-chip-button is-danger"
                disabled={selectedIds.length === 0}
                onClick={() => void deleteHistoryEntries(selectedIds)}
              >
                {t('airports.search.delete')}
              </button>
            </div>
          ) : null}
          {loadingHistory ? (
            <Spinner label={t('airports.search.historyLoading')} />
          ) : history.length === 0 ? (
            <p className="ts-airport-status">{t('airports.search.historyEmpty')}</p>
          ) : (
            <ul className="ts-airport-list" aria-label={t('airports.search.history')}>
              {history.map((item) => (
                <li key={String(item.historyId)}>
                  {managing ? (
                    <label className="ts-airport-row">
                      <input type="checkbox" checked={ticked.has(String(item.historyId))} onChange={() => toggle(item.historyId)} />
                      <AirportRowContent airport={item.airport} />
                    </label>
                  ) : (
                    <button
                      type="button"
                      className="ts-airport-row"
                      onClick={() => void openAirport(item.airport)}
                      onContextMenu={(event) => onContextMenu(event, item)}
                    >
                      <AirportRowContent airport={item.airport} />
                    </button>
                  )}
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
      {menu ? <HistoryContextMenu menu={menu} onClose={() => setMenu(null)} /> : null}
    </section>
  );
}

export function AirportSearchView() {
  const { t } = useTranslation();
  const { searchAirports } = useAirportPanelData();
  const query = useAirportPanelStore((s) => s.query);
  const setQuery = useAirportPanelStore((s) => s.setQuery);
  const searching = useAirportPanelStore((s) => s.searching);
  const searchError = useAirportPanelStore((s) => s.searchError);
  const results = useAirportPanelStore((s) => s.searchResults);
  const keyword = useAirportPanelStore((s) => s.searchResultsKeyword);
  const text = query.trim();
  const active = text.length >= AIRPORT_SEARCH_MIN_CHARS;

  const onChange = (value: string) => {
    setQuery(value);
    useAirportPanelStore.getState().setSearchError(null);
    void searchAirports(value);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    const state = useAirportPanelStore.getState();
    if (canOpenFirstResult(state)) void openAirport(state.searchResults[0]);
  };

  let body = null;
  if (active) {
    if (searchError) body = <p className="ts-airport-status is-error" role="alert">{searchError}</p>;
    else if (searching || keyword !== text) body = <Spinner label={t('airports.search.searching')} />;
    else if (results.length === 0) body = <p className="ts-airport-status">{t('airports.search.noResults')}</p>;
    else
      body = (
        <ul className="ts-airport-list" aria-label={t('airports.search.results')}>
          {results.map((airport) => (
            <li key={String(airport.id ?? airport.airport_identifier)}>
              <button type="button" className="ts-airport-row" onClick={() => void openAirport(airport)}>
                <AirportRowContent airport={airport} />
              </button>
            </li>
          ))}
        </ul>
      );
  }

  return (
    <div className="ts-airport-search">
      <input
        type="search"
        className="ts-airport-search-input"
        value={query}
        placeholder={t('airports.search.placeholder')}
        aria-label={t('airports.search.placeholder')}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      {body}
      <HistorySection folded={active} />
    </div>
  );
}
