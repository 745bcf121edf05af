import { create } from 'zustand';
import type { ProcedureGroupMode } from '../services/airport/procedureGrouping';
import { readStorage, writeStorage } from '../utils/dom/safeStorage';

export const PROCEDURE_GROUP_MODE_KEY = 'airport:procedure:groupMode:v1';

export function normalizeProcedureGroupMode(value: unknown): ProcedureGroupMode {
  return value === 'procedure' ? 'procedure' : 'fix';
}

interface AirportProcedureSettingsState {
  procedureGroupMode: ProcedureGroupMode;
  setProcedureGroupMode: (mode: unknown) => void;
}

export const useAirportProcedureSettingsStore = create<AirportProcedureSettingsState>()((set) => ({
  procedureGroupMode: normalizeProcedureGroupMode(readStorage(PROCEDURE_GROUP_MODE_KEY)),
  setProcedureGroupMode: (mode) => {
    const procedureGroupMode = normalizeProcedureGroupMode(mode);
    writeStorage(PROCEDURE_GROUP_MODE_KEY, procedureGroupMode);
    set({ procedureGroupMode });
  },
}));
