/**
 * buildProcedure timed two ways on one 30-leg procedure: the WebAssembly
 * module (JSON text in and out included, as the page calls it) and the plain
 * TypeScript port. Both are first checked equal on every fixture procedure.
 * Runs unchanged in Node and in a browser page.
 */
import createTarselTrajectory from '../../../src/utils/wasm/tarsel-trajectory/generated/tarsel_trajectory.mjs';
import type { ArincRecord, LegTrajectory, ProcedureBuildOptions } from '../../../src/services/flightPath/trajectoryBuilder';
import { buildProcedurePort } from './trajectoryPort';

export interface FixtureCase {
  name: string;
  records: ArincRecord[];
  options: ProcedureBuildOptions;
}

export interface BenchmarkResult {
  checkedCases: number;
  legs: number;
  loadMs: number;
  wasmUsPerCall: number;
  portUsPerCall: number;
  speedup: number;
}

type Answer = { ok?: LegTrajectory[]; error?: string };

function portAnswer(c: FixtureCase): Answer {
  try {
    return { ok: buildProcedurePort(c.records, c.options) };
  } catch (error) {
    return { error: (error as Error).message };
  }
}

function checkEqual(name: string, wasm: Answer, port: Answer) {
  const fail = (what: string) => {
    throw new Error(`port and module differ on "${name}": ${what}`);
  };
  if (wasm.error !== port.error) fail(`errors ${wasm.error} / ${port.error}`);
  const a = wasm.ok ?? [], b = port.ok ?? [];
  if (a.length !== b.length) fail(`${a.length} / ${b.length} legs`);
  a.forEach((leg, i) => {
    const other = b[i];
    if (leg.terminationCode !== other.terminationCode || leg.isDashed !== other.isDashed || leg.allowSmoothing !== other.allowSmoothing) {
      fail(`leg ${i} ${leg.terminationCode} / ${other.terminationCode}`);
    }
    if (leg.points.length !== other.points.length) fail(`leg ${i} has ${leg.points.length} / ${other.points.length} points`);
    [...leg.points, leg.endPoint].forEach((p, k) => {
      const q = k < other.points.length ? other.points[k] : other.endPoint;
      if (Math.abs(p.lat - q.lat) > 1e-9 || Math.abs(p.lon - q.lon) > 1e-9) fail(`leg ${i} point ${k}`);
      if ((p.altitude ?? null) !== (q.altitude ?? null)) fail(`leg ${i} point ${k} altitude ${p.altitude} / ${q.altitude}`);
    });
  });
}

// Mean time per call of the fastest of `rounds` batches, in microseconds.
function time(call: () => void, rounds: number, perRound: number): number {
  for (let i = 0; i < perRound; i++) call();
  let best = Infinity;
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    for (let i = 0; i < perRound; i++) call();
    best = Math.min(best, (performance.now() - start) / perRound);
  }
  return best * 1000;
}

export async function runBenchmark(wasmBinary: Uint8Array, cases: FixtureCase[], timed: string): Promise<BenchmarkResult> {
  const loadStart = performance.now();
  const module = await createTarselTrajectory({ wasmBinary });
  const loadMs = performance.now() - loadStart;

  for (const c of cases) {
    const wasm = JSON.parse(module.buildProcedureJson(JSON.stringify(c.records), JSON.stringify(c.options))) as Answer;
    checkEqual(c.name, wasm, portAnswer(c));
  }

  const target = cases.find((c) => c.name === timed);
  if (!target) throw new Error(`no fixture named "${timed}"`);
  const viaWasm = () => {
    const answer = JSON.parse(module.buildProcedureJson(JSON.stringify(target.records), JSON.stringify(target.options))) as Answer;
    if (!answer.ok) throw new Error(answer.error);
  };
  const viaPort = () => {
    buildProcedurePort(target.records, target.options);
  };
  // Alternate the two so that neither gets the warmer machine.
  let wasmUs = Infinity, portUs = Infinity;
  for (let i = 0; i < 3; i++) {
    wasmUs = Math.min(wasmUs, time(viaWasm, 10, 100));
    portUs = Math.min(portUs, time(viaPort, 10, 100));
  }
  return {
    checkedCases: cases.length,
    legs: target.records.length,
    loadMs,
    wasmUsPerCall: wasmUs,
    portUsPerCall: portUs,
    speedup: portUs / wasmUs,
  };
}
