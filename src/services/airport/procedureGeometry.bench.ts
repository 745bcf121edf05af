// @vitest-environment node
// The overlay's two costs on a busy runway (9 SID entries of 12 legs): building every path with the
// trajectory module (a kind change, first time) and restyling them for a selection.
// Run: npx vitest bench --run src/services/airport/procedureGeometry.bench.ts
import { readFileSync } from 'node:fs';
import { bench, describe } from 'vitest';
import { loadTarselTrajectory } from '../../utils/wasm/tarsel-trajectory';
import type { AirportProcedures, ProcedureLeg } from './normalizeAirportProcedures';
import { computeProcedureDrawings, styleProcedureFeatures, type BuildProcedure } from './procedureGeometry';

const wasmBinary = readFileSync(new URL('../../utils/wasm/tarsel-trajectory/generated/tarsel_trajectory.wasm', import.meta.url));
const module = await loadTarselTrajectory({ wasmBinary });
const build: BuildProcedure = async (records, options) => module.buildProcedure(records, options!);

/** A SID fanning out from the threshold: runway transition, then 11 fixes bending towards its exit bearing. */
function sid(index: number): { procedure_identifier: string; compiled_legs: ProcedureLeg[] } {
  const id = `SID${index}A`;
  const bearing = (index * 40 * Math.PI) / 180;
  const legs: ProcedureLeg[] = [];
  for (let i = 1; i <= 12; i++) {
    const turn = bearing * Math.min(1, i / 6);
    legs.push({
      procedure_identifier: id, transition_identifier: i === 1 ? 'RW16L' : '', route_type: i === 1 ? '4' : '5',
      waypoint_identifier: `F${index}${i}`, path_termination: i === 1 ? 'DF' : 'TF',
      waypoint_latitude: 31.2 - 0.08 * i * Math.cos(turn), waypoint_longitude: 121.8 + 0.08 * i * Math.sin(turn),
    });
  }
  return { procedure_identifier: id, compiled_legs: legs };
}

const procedures: AirportProcedures = {
  airport_icao: 'ZSPD',
  runways: {
    RW16L: {
      runway_identifier: 'RW16L',
      threshold_coordinate: { lat: 31.2, lon: 121.8 },
      runway_metadata: { threshold_elevation: 13, magnetic_declination: -6, true_bearing: 162 },
      sids: Array.from({ length: 9 }, (_, i) => sid(i)),
    },
  },
};
const drawn = await computeProcedureDrawings(procedures, 'RW16L', 'SID', build);

describe('procedure overlay, 9 SIDs of 12 legs', () => {
  bench('build every path (kind change, first time)', async () => {
    await computeProcedureDrawings(procedures, 'RW16L', 'SID', build);
  });
  bench('restyle for a selection', () => {
    styleProcedureFeatures(drawn, 'SID', drawn[4].procedureId);
  });
});
