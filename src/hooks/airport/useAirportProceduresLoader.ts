import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { fetchAirportProcedures, procedureCode, storeAirportProcedures } from '../../services/airport/airportProceduresService';
import { useAirportPanelStore, type AirportDetailEntry } from '../../store/airportPanelStore';

function patch(icao: string, change: (entry: AirportDetailEntry) => Partial<AirportDetailEntry>): void {
  const store = useAirportPanelStore.getState();
  const entry = store.detailCache[icao];
  if (!entry) return;
  store.upsertDetailCache(icao, { ...entry, ...change(entry), updatedAt: Date.now() });
}

function isAbort(error: unknown, signal: AbortSignal): boolean {
  return signal.aborted || (error instanceof Error && (error.name === 'CanceledError' || error.name === 'AbortError'));
}

/** Loads an airport's procedures into its detail entry; a newer load aborts the older one. */
export function useAirportProceduresLoader() {
  const { t } = useTranslation();
  const controller = useRef<AbortController | null>(null);
  const translate = useRef(t);
  translate.current = t;

  const abort = useCallback(() => {
    controller.current?.abort();
    controller.current = null;
  }, []);

  const loadProcedures = useCallback(async (icao: string) => {
    const code = procedureCode(icao);
    const entry = useAirportPanelStore.getState().detailCache[code];
    if (!code || !entry || entry.proceduresLoaded) return;
    controller.current?.abort();
    const mine = new AbortController();
    controller.current = mine;
    const isCurrent = () => controller.current === mine;
    patch(code, (e) => ({ sectionLoading: { ...e.sectionLoading, procedure: true }, proceduresError: null }));
    try {
      const procedures = await fetchAirportProcedures(code, mine.signal);
      if (!isCurrent()) return;
      storeAirportProcedures(code, procedures);
      patch(code, (e) => ({ procedures, proceduresLoaded: true, proceduresError: null, sectionLoading: { ...e.sectionLoading, procedure: false } }));
    } catch (error) {
      if (isAbort(error, mine.signal)) {
        if (isCurrent() || controller.current === null) patch(code, (e) => ({ sectionLoading: { ...e.sectionLoading, procedure: false } }));
        return;
      }
      if (!isCurrent()) return;
      const message = error instanceof Error && error.message ? error.message : translate.current('errors.loadProceduresFailed');
      patch(code, (e) => ({ proceduresError: message, sectionLoading: { ...e.sectionLoading, procedure: false } }));
    } finally {
      if (isCurrent()) controller.current = null;
    }
  }, []);

  useEffect(() => abort, [abort]);
  return useMemo(() => ({ loadProcedures, abort }), [loadProcedures, abort]);
}
