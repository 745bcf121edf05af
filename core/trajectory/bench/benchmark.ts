/**
 * buildProcedure timed two ways on one 30-leg procedure: the WebAssembly
 * module as the page calls it (records and options to JSON text, the
 * answer's header and coordinates back into leg objects) and the plain
 * TypeScript port. Both are first checked equal on every fixture procedure.
 * Runs unchanged in Node and in a browser page.
 */
import createTarselTrajectory from '../../../src/utils/wasm/tarsel-trajectory/generated/tarsel_trajectory.mjs';
import type { ArincRecord, LegTrajectory, ProcedureBuildOptions } from '../../../src/services/flightPath/trajectoryBuilder';
import { legsOfAnswer } from '../../../src/utils/wasm/tarsel-trajectory/legsOfAnswer';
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
  wasmUsPerCall: Spread;
  portUsPerCall: Spread;
  /** Ratio of the medians. */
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

// Mean time per call of each of `rounds` batches, in microseconds.
function time(call: () => void, rounds: number, perRound: number): number[] {
  const means: number[] = [];
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    for (let i = 0; i < perRound; i++) call();
    means.push(((performance.now() - start) / perRound) * 1000);
  }
  return means;
}

/** Fastest, median and slowest batch mean, in microseconds per call. */
export interface Spread {
  min: number;
  median: number;
  max: number;
}

function spread(values: number[]): Spread {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
}

type CompactModule = { buildProcedure(records: string, options: string): { header: string; coordinates: Float64Array } };

export async function runBenchmark(
  wasmBinary: Uint8Array,
  cases: FixtureCase[],
  timed: string,
  load: (binary: Uint8Array) => Promise<CompactModule> = (binary) =>
    createTarselTrajectory({ wasmBinary: binary, locateFile: (path: string) => path }),
): Promise<BenchmarkResult> {
  const loadStart = performance.now();
  const module = await load(wasmBinary);
  const loadMs = performance.now() - loadStart;
  const build = (c: FixtureCase): LegTrajectory[] => {
    const answer = module.buildProcedure(JSON.stringify(c.records), JSON.stringify(c.options));
    return legsOfAnswer(answer.header, answer.coordinates);
  };

  for (const c of cases) {
    let wasm: Answer;
    try {
      wasm = { ok: build(c) };
    } catch (error) {
      wasm = { error: (error as Error).message };
    }
    checkEqual(c.name, wasm, portAnswer(c));
  }

  const target = cases.find((c) => c.name === timed);
  if (!target) throw new Error(`no fixture named "${timed}"`);
  const viaWasm = () => {
    build(target);
  };
  const viaPort = () => {
    buildProcedurePort(target.records, target.options);
  };
  // Warm up for a second each, so that both run optimised code (the engine
  // tiers WebAssembly and JavaScript up in the background), then alternate
  // the two so that neither gets the quieter machine.
  for (const call of [viaWasm, viaPort]) {
    const until = performance.now() + 1000;
    while (performance.now() < until) call();
  }
  const wasmUs: number[] = [], portUs: number[] = [];
  for (let i = 0; i < 3; i++) {
    wasmUs.push(...time(viaWasm, 10, 100));
    portUs.push(...time(viaPort, 10, 100));
  }
  const wasm = spread(wasmUs), port = spread(portUs);
  return {
    checkedCases: cases.length,
    legs: target.records.length,
    loadMs,
    wasmUsPerCall: wasm,
    portUsPerCall: port,
    speedup: port.median / wasm.median,
  };
}
