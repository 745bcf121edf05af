/**
 * `TrajectoryBuilder` over the tarsel_trajectory WebAssembly module. The
 * module is fetched and instantiated on the first build; concurrent first
 * callers share that one load, and a failed load is retried by the next call.
 */
import type { TarselTrajectory } from '../../utils/wasm/tarsel-trajectory';
import type { ArincRecord, LegTrajectory, ProcedureBuildOptions, TrajectoryBuilder } from './trajectoryBuilder';

let loading: Promise<TarselTrajectory> | null = null;

function loadModule(): Promise<TarselTrajectory> {
  if (!loading) {
    loading = import('../../utils/wasm/tarsel-trajectory')
      .then((binding) => binding.loadTarselTrajectory())
      .catch((error: unknown) => {
        loading = null;
        throw error;
      });
  }
  return loading;
}

export const wasmTrajectoryBuilder: TrajectoryBuilder = {
  async buildProcedure(records: ArincRecord[], options?: ProcedureBuildOptions): Promise<LegTrajectory[]> {
    const module = await loadModule();
    return module.buildProcedure(records, options ?? { procedureKind: 'SID', selectedTransitionIdentifiers: [] });
  },
};
