// @vitest-environment node
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { ArincRecord, ProcedureBuildOptions } from '../../../services/flightPath/trajectoryBuilder';
import { loadTarselTrajectory, type TarselTrajectory } from './index';

const wasmBinary = readFileSync(new URL('./generated/tarsel_trajectory.wasm', import.meta.url));
const SID: ProcedureBuildOptions = { procedureKind: 'SID', initialPos: { lat: 31.2, lon: 121.8 } };

let module: TarselTrajectory;
beforeAll(async () => {
  module = await loadTarselTrajectory({ wasmBinary });
});

describe('tarsel_trajectory binding', () => {
  it('throws the module texts byte for byte and builds normally afterwards', () => {
    const cases: Array<[ArincRecord[], ProcedureBuildOptions, string]> = [
      [[{ pathTermination: 'RF', waypointLatitude: 31.3, waypointLongitude: 121.9 }], { procedureKind: 'SID' }, 'RF/AF 航段缺少前序定位点'],
      [[{ pathTermination: 'CI', magneticCourse: 90 }], { procedureKind: 'IAP' }, '拦截航段缺少前序点'],
      [[{ pathTermination: 'HM', magneticCourse: 90 }], SID, 'Hold 缺少基准点'],
      [[{ pathTermination: 'VM', magneticCourse: 90 }], { procedureKind: 'STAR' }, '矢量航段彻底缺少前序点且无参考坐标'],
    ];
    for (const [records, options, message] of cases) {
      expect(() => module.buildProcedure(records, options)).toThrowError(new Error(message));
      const legs = module.buildProcedure([{ pathTermination: 'TF', waypointLatitude: 31.3, waypointLongitude: 121.9 }], SID);
      expect(legs).toHaveLength(1);
      expect(legs[0].points.length).toBeGreaterThanOrEqual(2);
    }
  });

  it('accepts absent and null members and rejects a wrong JSON type with a clear reason', () => {
    const legs = module.buildProcedure(
      [{ pathTermination: 'TF', waypointLatitude: 31.3, waypointLongitude: 121.9, magneticCourse: null, turnDirection: null }],
      { procedureKind: 'SID', initialPos: null, magVar: null, selectedTransitionIdentifiers: null },
    );
    expect(legs).toEqual([
      { points: [{ lat: 31.3, lon: 121.9 }], endPoint: { lat: 31.3, lon: 121.9 }, isDashed: false, terminationCode: 'TF', allowSmoothing: true },
    ]);
    const bad = [{ pathTermination: 'TF', waypointLatitude: '31.3' }] as unknown as ArincRecord[];
    expect(() => module.buildProcedure(bad, SID)).toThrowError(
      "Failed to deserialize records: record 0: member 'waypointLatitude' must be a number",
    );
    expect(() => module.buildProcedure([], {} as ProcedureBuildOptions)).toThrowError(
      "Failed to deserialize options: missing member 'procedureKind'",
    );
    expect(module.buildProcedureJson('[', '{"procedureKind":"SID"}')).toMatch(/^\{"error":"Failed to deserialize records: /);
  });
});
