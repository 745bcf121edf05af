import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useAirportProceduresLoader } from '../../../hooks/airport/useAirportProceduresLoader';
import { PROCEDURE_KINDS, type ProcedureKind } from '../../../services/airport/normalizeAirportProcedures';
import { buildProcedureGroups, runwaySet, type ProcedureRow } from '../../../services/airport/procedureGrouping';
import { procedureRunwayList } from '../../../services/airport/procedureRunwayList';
import { useAirportPanelStore } from '../../../store/airportPanelStore';
import { useAirportProcedureOverlayStore } from '../../../store/airportProcedureOverlayStore';
import { useAirportProcedureSettingsStore } from '../../../store/airportProcedureSettingsStore';
import { FoldingGroup } from '../shared/FoldingGroup';
import { ProcedureTabSkeleton } from './ProcedureTabSkeleton';

/** RW01L shows as "RW 01L". */
export function runwayKeyLabel(key: string): string {
  return `RW ${key.replace(/^RWY?/i, '')}`;
}

/** Whether the overlay must outlive the tab: the panel was closed while showing it. */
function closedOnProcedureTab(): boolean {
  const s = useAirportPanelStore.getState();
  return !s.desktopOpen && !s.mobileOpen && s.page === 'detail' && s.activeTab === 'procedure';
}

function ProcedureRowItem({
  row,
  selected,
  legsOpen,
  onSelect,
  onToggleLegs,
}: {
  row: ProcedureRow;
  selected: boolean;
  legsOpen: boolean;
  onSelect: () => void;
  onToggleLegs: () => void;
}) {
  const { t } = useTranslation();
  return (
    <li className={selected ? 'ts-procedure-row is-selected' : 'ts-procedure-row'} data-procedure-id={row.fullId}>
      <div className="ts-procedure-row-main">
        <button type="button" className="ts-procedure-row-select" aria-pressed={selected} onClick={onSelect}>
          <span className="ts-airport-row-ident">{row.title}</span>
          {row.subtitle ? <span className="ts-airport-row-sub ts-procedure-row-sub">{row.subtitle}</span> : null}
        </button>
        <button type="button" className="ts-airport-chip-button" aria-expanded={legsOpen} onClick={onToggleLegs}>
          {legsOpen ? t('airports.procedure.collapse') : t('airports.procedure.track')}
        </button>
      </div>
      {legsOpen ? <p className="ts-procedure-legs">{row.legsDetail}</p> : null}
    </li>
  );
}

export function ProcedureTabPage({ icao }: { icao: string }) {
  const { t } = useTranslation();
  const entry = useAirportPanelStore((s) => s.detailCache[icao]);
  const { loadProcedures, abort } = useAirportProceduresLoader();
  const mode = useAirportProcedureSettingsStore((s) => s.procedureGroupMode);
  const kind = useAirportProcedureOverlayStore((s) => s.kind);
  const storedRunway = useAirportProcedureOverlayStore((s) => s.runwayKey);
  const selectedId = useAirportProcedureOverlayStore((s) => s.selectedProcedureId);
  const [legsRow, setLegsRow] = useState<string | null>(null);

  useEffect(() => {
    const overlay = useAirportProcedureOverlayStore.getState();
    if (overlay.airportIcao !== icao) {
      overlay.setKind('SID');
      overlay.setRunwayKey(null);
      overlay.setSelectedProcedureId(null);
      setLegsRow(null);
    }
    overlay.setAirportIcao(icao);
    overlay.setActive(true);
    return () => {
      abort();
      if (!closedOnProcedureTab()) useAirportProcedureOverlayStore.getState().reset();
    };
  }, [icao, abort]);

  const hasEntry = entry !== undefined;
  const loaded = entry?.proceduresLoaded === true;
  const error = entry?.proceduresError ?? null;
  useEffect(() => {
    if (hasEntry && !loaded && !error) void loadProcedures(icao);
  }, [icao, hasEntry, loaded, error, loadProcedures]);

  const procedures = entry?.procedures;
  const runwayKeys = useMemo(() => (loaded ? procedureRunwayList(procedures) : []), [loaded, procedures]);
  const runwayKey = storedRunway && runwayKeys.includes(storedRunway) ? storedRunway : (runwayKeys[0] ?? null);
  useEffect(() => {
    if (runwayKey !== storedRunway && runwayKeys.length > 0) useAirportProcedureOverlayStore.getState().setRunwayKey(runwayKey);
  }, [runwayKey, storedRunway, runwayKeys.length]);

  const groups = useMemo(
    () => (loaded && runwayKey ? buildProcedureGroups(runwaySet(procedures, runwayKey), kind, runwayKey, t, mode) : []),
    [loaded, procedures, runwayKey, kind, t, mode],
  );

  if (!entry) {
    return <p className="ts-airport-status">{t('airports.procedure.preparing')}</p>;
  }
  if (error) {
    return (
      <div className="ts-airport-page">
        <p className="ts-airport-status is-error" role="alert">
          {error}
        </p>
        <button
          type="button"
          className="ts-airport-chip-button"
          onClick={() => {
            const current = useAirportPanelStore.getState().detailCache[icao];
            if (current) useAirportPanelStore.getState().upsertDetailCache(icao, { ...current, proceduresError: null });
          }}
        >
          {t('airports.procedure.retry')}
        </button>
      </div>
    );
  }
  if (!loaded) return <ProcedureTabSkeleton />;

  const overlay = useAirportProcedureOverlayStore.getState;
  const changeKind = (next: ProcedureKind) => {
    if (next === kind) return;
    overlay().setKind(next);
    overlay().setSelectedProcedureId(null);
    setLegsRow(null);
  };
  const changeRunway = (next: string) => {
    overlay().setRunwayKey(next);
    overlay().setSelectedProcedureId(null);
    setLegsRow(null);
  };

  return (
    <div className="ts-airport-page ts-procedure-page">
      <div className="ts-procedure-controls">
        <label className="ts-procedure-runway">
          <span className="ts-visually-hidden">{t('airports.procedure.runway')}</span>
          <select value={runwayKey ?? ''} onChange={(e) => changeRunway(e.target.value)} aria-label={t('airports.procedure.runway')}>
            {runwayKeys.length === 0 ? (
              <option value="" disabled>
                {t('airports.procedure.runway')}
              </option>
            ) : null}
            {runwayKeys.map((key) => (
              <option key={key} value={key}>
                {runwayKeyLabel(key)}
              </option>
            ))}
          </select>
        </label>
        <div className="ts-procedure-kinds" role="group" aria-label={t('airports.procedure.kind')}>
          {PROCEDURE_KINDS.map((k) => (
            <button
              key={k}
              type="button"
              className={`ts-procedure-kind is-${k.toLowerCase()}${k === kind ? ' is-active' : ''}`}
              aria-pressed={k === kind}
              onClick={() => changeKind(k)}
            >
              {k}
            </button>
          ))}
        </div>
      </div>
      {groups.length === 0 ? <p className="ts-airport-summary">{t('airports.procedure.noData')}</p> : null}
      {groups.map((group) => (
        <FoldingGroup key={`${kind}:${runwayKey}:${group.key}`} title={group.title} badge={group.rows.length}>
          <ul className="ts-airport-list">
            {group.rows.map((row) => (
              <ProcedureRowItem
                key={row.rowKey}
                row={row}
                selected={row.fullId === selectedId}
                legsOpen={legsRow === `${group.key}|${row.rowKey}`}
                onSelect={() => overlay().toggleSelectedProcedureId(row.fullId)}
                onToggleLegs={() => setLegsRow((open) => (open === `${group.key}|${row.rowKey}` ? null : `${group.key}|${row.rowKey}`))}
              />
            ))}
          </ul>
        </FoldingGroup>
      ))}
    </div>
  );
}
