// @vitest-environment node
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { loadTarselTrajectory } from '../../utils/wasm/tarsel-trajectory';
import type { AirportProcedures, ProcedureLeg } from './normalizeAirportProcedures';
import { computeProcedureDrawings, type BuildProcedure } from './procedureGeometry';

const wasmBinary = readFileSync(new URL('../../utils/wasm/tarsel-trajectory/generated/tarsel_trajectory.wasm', import.meta.url));
let build: BuildProcedure;
beforeAll(async () => {
  const module = await loadTarselTrajectory({ wasmBinary });
  build = async (records, options) => module.buildProcedure(records, options!);
});

const FIX: Record<string, [number, number]> = {
  SA501: [31.1, 121.85],
  SA502: [31.0, 121.9],
  ABC: [30.9, 122.1],
  MNO: [31.6, 121.6],
  SA901: [31.45, 121.7],
  FAF16: [31.3, 121.78],
  ALPHA: [31.5, 121.9],
  FI16L: [31.35, 121.77],
  RW16L: [31.22, 121.8],
};

function tf(procedure: string, fix: string, transition: string, routeType: string, extra: Partial<ProcedureLeg> = {}): ProcedureLeg {
  const [lat, lon] = FIX[fix];
  return {
    procedure_identifier: procedure, transition_identifier: transition, route_type: routeType, waypoint_identifier: fix,
    waypoint_latitude: lat, waypoint_longitude: lon, path_termination: 'TF', ...extra,
  };
}

// The runway's own transition (RW16L), the common route (blank) and the named transitions, as the service sends them.
const sidCommon = [tf('ABC1A', 'SA501', 'RW16L', '5'), tf('ABC1A', 'SA502', '', '5')];
const starTail = [tf('MNO1A', 'SA901', '', '5'), tf('MNO1A', 'FAF16', 'RW16L', '6')];
const approach = [tf('I16L', 'FI16L', '', 'I', { path_termination: 'IF' }), tf('I16L', 'RW16L', '', 'I', { waypoint_description_code: 'G  M' })];
const procedures: AirportProcedures = {
  airport_icao: 'ZSPD',
  runways: {
    RW16L: {
      runway_identifier: 'RW16L',
      threshold_coordinate: { lat: 31.2, lon: 121.8 },
      runway_metadata: { threshold_elevation: 13, magnetic_declination: -6, true_bearing: 162 },
      sids: [{ procedure_identifier: 'ABC1A', compiled_legs: sidCommon, transitions: [{ transition_identifier: 'ABC', compiled_legs: [...sidCommon, tf('ABC1A', 'ABC', 'ABC', '6')] }] }],
      stars: [
        { procedure_identifier: 'MNO1A', compiled_legs: starTail, transitions: [{ transition_identifier: 'MNO', compiled_legs: [tf('MNO1A', 'MNO', 'MNO', '4', { path_termination: 'IF' }), ...starTail] }] },
      ],
      apps: [
        {
          procedure_identifier: 'I16L',
          compiled_legs: approach,
          transitions: [{ transition_identifier: 'ALPHA', compiled_legs: [tf('I16L', 'ALPHA', 'ALPHA', 'A', { path_termination: 'IF' }), ...approach] }],
        },
      ],
    },
  },
};

const ends = (points: { lat: number; lon: number }[]) => points.map((p) => `${p.lat.toFixed(2)},${p.lon.toFixed(2)}`);
const at = (fix: string) => `${FIX[fix][0].toFixed(2)},${FIX[fix][1].toFixed(2)}`;

describe('procedures drawn by the trajectory module', () => {
  it.each([
    ['SID', 'SID:RW16L:ABC1A:ABC', ['SA501', 'SA502', 'ABC']],
    ['STAR', 'STAR:RW16L:MNO1A:MNO', ['MNO', 'SA901', 'FAF16']],
    ['APP', 'APP:RW16L:I16L:ALPHA', ['ALPHA', 'FI16L', 'RW16L']],
  ] as const)('%s: every leg of the entry (runway transition, common route, its own transition) in flight order', async (kind, id, fixes) => {
    const drawn = await computeProcedureDrawings(procedures, 'RW16L', kind, build);
    const entry = drawn.find((d) => d.procedureId === id)!;
    expect(entry).toBeDefined();
    const reached = ends(entry.trajectory.map((leg) => leg.endPoint));
    expect(reached.filter((p) => fixes.some((f) => at(f) === p))).toEqual(fixes.map(at));
    for (const leg of entry.trajectory) for (const p of leg.points) expect(Number.isFinite(p.lat) && Number.isFinite(p.lon)).toBe(true);
  });
});
