import { useCallback, useEffect, useRef, useState } from 'react';
import {
  cachedAirportProcedures,
  fetchAirportProcedures,
  procedureCode,
  storeAirportProcedures,
} from '../../services/airport/airportProceduresService';
import type { AirportProcedures } from '../../services/airport/normalizeAirportProcedures';

export interface AirportProceduresData {
  data: AirportProcedures | null;
  loading: boolean;
  error: string | null;
  reload: () => Promise<void>;
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : 'Failed to load procedures';
}

/** An airport's procedures from the run-wide cache, fetched once when missing. */
export function useAirportProceduresData(icao: string | null | undefined): AirportProceduresData {
  const code = procedureCode(icao);
  const [state, setState] = useState<{ code: string; data: AirportProcedures | null; loading: boolean; error: string | null }>(() => ({
    code,
    data: code ? (cachedAirportProcedures(code) ?? null) : null,
    loading: false,
    error: null,
  }));
  const current = useRef(code);
  current.current = code;

  const load = useCallback(async (target: string, fresh: boolean) => {
    if (!target) return;
    if (!fresh) {
      const cached = cachedAirportProcedures(target);
      if (cached) {
        setState({ code: target, data: cached, loading: false, error: null });
        return;
      }
    }
    setState((s) => ({ code: target, data: s.code === target ? s.data : null, loading: true, error: null }));
    try {
      const data = await fetchAirportProcedures(target);
      storeAirportProcedures(target, data);
      if (current.current === target) setState({ code: target, data, loading: false, error: null });
    } catch (error) {
      if (current.current === target) setState((s) => ({ ...s, code: target, loading: false, error: failureText(error) }));
    }
  }, []);

  useEffect(() => {
    void load(code, false);
  }, [code, load]);

  const reload = useCallback(() => load(current.current, true), [load]);
  if (!code) return { data: null, loading: false, error: null, reload };
  const mine = state.code === code;
  return {
    data: mine ? state.data : (cachedAirportProcedures(code) ?? null),
    loading: mine ? state.loading : !cachedAirportProcedures(code),
    error: mine ? state.error : null,
    reload,
  };
}
