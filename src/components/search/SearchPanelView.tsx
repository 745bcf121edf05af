import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { EMPTY_VALUE, searchDetailGroups, type DetailField } from '../../services/infoParse/searchInfoParse';
import type { SearchCoord, SearchItem } from '../../services/search/searchItem';
import type { SearchMode, SearchTab } from '../../store/searchPanelStore';
import { SEARCH_TABS } from '../../store/searchPanelStore';
import { formatLatitudeDms, formatLongitudeDms } from '../../utils/geo/formatDms';
import './search.css';
import { PanelHeaderBackButton, PrimaryPanelHeaderStart } from '../shell/primaryPanelChrome';

const TAB_LABEL_KEYS: Record<SearchTab, string> = {
  all: 'search.panel.tabs.all',
  online: 'search.panel.tabs.online',
  airport: 'search.panel.tabs.airport',
  vor: 'search.panel.tabs.vor',
  ndb: 'search.panel.tabs.ndb',
  airway: 'search.panel.tabs.airway',
  waypoint: 'search.panel.tabs.waypoint',
};

const PLACEHOLDER_ROWS = 4;
export const COPIED_FEEDBACK_MS = 1400;

/** What the list shows on a tab: online hits, database hits, or both (online first). */
export function itemsForTab(tab: SearchTab, online: readonly SearchItem[], results: readonly SearchItem[]): SearchItem[] {
  if (tab === 'online') return [...online];
  if (tab === 'all') return [...online, ...results];
  return results.filter((item) => item.type === tab);
}

export interface SearchPanelViewProps {
  query: string;
  mode: SearchMode;
  activeTab: SearchTab;
  loading: boolean;
  error: string | null;
  center: SearchCoord | null;
  radiusNm: number;
  trafficEnabled: boolean;
  items: SearchItem[];
  selected: SearchItem | null;
  onQueryChange: (text: string) => void;
  onTabChange: (tab: SearchTab) => void;
  onOpenItem: (item: SearchItem) => void;
  onBack: () => void;
  onViewAirport: (item: SearchItem) => void;
  onViewAtc: (item: SearchItem) => void;
  onLocatePilot: (item: SearchItem) => void;
}

function EmptyState({ title, hint }: { title: string; hint: string }) {
  return (
    <div className="ts-search-empty" role="status">
      <p className="ts-search-empty-title">{title}</p>
      <p className="ts-search-empty-hint">{hint}</p>
    </div>
  );
}

function ResultRow({ item, onOpen }: { item: SearchItem; onOpen: (item: SearchItem) => void }) {
  return (
    <li>
      <button type="button" className="ts-search-row" data-result-type={item.type} data-result-id={item.id} onClick={() => onOpen(item)}>
        <span className={`ts-search-row-title ${item.colorClassName}`}>{item.title}</span>
        {item.subtitle ? <span className="ts-search-row-subtitle">{item.subtitle}</span> : null}
        {item.description ? <span className="ts-search-row-description">{item.description}</span> : null}
      </button>
    </li>
  );
}

function CopyBlock({ field }: { field: DetailField }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const empty = field.value.trim() === '' || field.value === EMPTY_VALUE;
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(field.value);
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
  };
  return (
    <div className="ts-search-block">
      <pre className="ts-search-mono">{field.value}</pre>
      <button
        type="button"
        className="ts-search-copy"
        disabled={empty}
        title={empty ? t('search.panel.copyRawDisabled') : undefined}
        onClick={() => void copy()}
      >
        {copied ? t('search.panel.copied') : t('search.panel.copyRaw')}
      </button>
    </div>
  );
}

function SearchDetail(props: SearchPanelViewProps & { selected: SearchItem }) {
  const { t } = useTranslation();
  const item = props.selected;
  const groups = searchDetailGroups(item);
  return (
    <article className="ts-search-detail" aria-label={item.title}>
      <h3 className={`ts-search-detail-title ${item.colorClassName}`}>{item.title}</h3>
      {item.subtitle ? <p className="ts-search-detail-subtitle">{item.subtitle}</p> : null}
      {item.description ? <p className="ts-search-detail-description">{item.description}</p> : null}
      {item.type === 'airsigmet' ? <h4 className="ts-search-group-title">告警详情</h4> : null}
      {groups.map((group) => (
        <section key={group.titleKey} className="ts-search-group">
          <h4 className="ts-search-group-title">{t(group.titleKey)}</h4>
          <dl className="ts-search-fields">
            {group.fields.map((field) => {
              const label = field.labelKey ? t(field.labelKey) : field.label;
              return field.block ? (
                <div key={label} className="ts-search-field is-block">
                  <dt>{label}</dt>
                  <dd>
                    <CopyBlock field={field} />
                  </dd>
                </div>
              ) : (
                <div key={label} className="ts-search-field">
                  <dt>{label}</dt>
                  <dd>{field.value}</dd>
                </div>
              );
            })}
          </dl>
        </section>
      ))}
      <div className="ts-search-actions">
        {item.type === 'airport' ? (
          <button type="button" className="ts-search-action is-primary" onClick={() => props.onViewAirport(item)}>
            {t('search.panel.viewDetail')}
          </button>
        ) : null}
        {item.type === 'controller' ? (
          <button type="button" className="ts-search-action is-primary" onClick={() => props.onViewAtc(item)}>
            {t('search.panel.viewAtcDetail')}
          </button>
        ) : null}
        {item.type === 'pilot' ? (
          <button type="button" className="ts-search-action is-primary" onClick={() => props.onLocatePilot(item)}>
            {t('search.panel.locateOnMap')}
          </button>
        ) : null}
        <button type="button" className="ts-search-action" onClick={props.onBack}>
          {t('search.panel.backToResults')}
        </button>
      </div>
    </article>
  );
}

function emptyTexts(props: SearchPanelViewProps, t: (key: string) => string): { title: string; hint: string } {
  if (props.activeTab !== 'online') return { title: t('search.panel.noResults'), hint: t('search.panel.noResultsHint') };
  if (!props.trafficEnabled) return { title: t('ownship.panel.trafficOffTitle'), hint: t('ownship.panel.trafficOffDesc') };
  return {
    title: t('search.panel.noResults'),
    hint: props.mode === 'coordinate' ? t('search.panel.onlineInRangeEmpty') : t('search.panel.onlineHint'),
  };
}

/** The search panel's body: search box, tabs and results, or one item in detail. */
export function SearchPanelView(props: SearchPanelViewProps) {
  const { t } = useTranslation();
  const { items, activeTab, loading, selected } = props;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && items.length > 0) props.onOpenItem(items[0]);
  };

  if (selected) {
    return (
      <div className="ts-search">
        <PrimaryPanelHeaderStart>
          <PanelHeaderBackButton label={t('search.panel.backToSearch')} onClick={props.onBack} />
        </PrimaryPanelHeaderStart>
        <SearchDetail {...props} selected={selected} />
      </div>
    );
  }

  const showPlaceholders = loading && activeTab !== 'online';
  const showError = props.error !== null && activeTab !== 'online' && !loading;
  const empty = emptyTexts(props, t);

  return (
    <div className="ts-search">
      <div className="ts-search-box">
        <input
          type="search"
          className="ts-search-input"
          value={props.query}
          placeholder={t('search.panel.placeholder')}
          aria-label={t('search.panel.placeholder')}
          autoComplete="off"
          spellCheck={false}
          onChange={(event) => props.onQueryChange(event.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      {props.mode === 'coordinate' && props.center ? (
        <p className="ts-search-near" data-testid="search-near-point">
          {t('search.panel.nearPoint', {
            radius: props.radiusNm,
            lat: formatLatitudeDms(props.center.lat),
            lon: formatLongitudeDms(props.center.lon),
          })}
        </p>
      ) : null}
      <div className="ts-search-tabs" role="tablist">
        {SEARCH_TABS.map((tab) => (
          <button
            key={tab}
            type="button"
            role="tab"
            aria-selected={tab === activeTab}
            className={tab === activeTab ? 'ts-search-tab is-active' : 'ts-search-tab'}
            onClick={() => props.onTabChange(tab)}
          >
            {t(TAB_LABEL_KEYS[tab])}
          </button>
        ))}
      </div>
      {showError ? (
        <p className="ts-search-error" role="alert">
          {t('search.panel.searchFailed')}: {props.error}
        </p>
      ) : null}
      {showPlaceholders ? (
        <ul className="ts-search-list" aria-busy="true">
          {Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
            <li key={i} className="ts-search-placeholder" aria-hidden="true" />
          ))}
        </ul>
      ) : items.length > 0 ? (
        <ul className="ts-search-list" aria-label={t('search.panel.results')}>
          {items.map((item) => (
            <ResultRow key={item.id} item={item} onOpen={props.onOpenItem} />
          ))}
        </ul>
      ) : showError ? null : (
        <EmptyState title={empty.title} hint={empty.hint} />
      )}
    </div>
  );
}
