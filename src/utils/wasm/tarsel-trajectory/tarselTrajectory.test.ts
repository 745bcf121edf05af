// @vitest-environment node
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { ArincRecord, LegTrajectory, ProcedureBuildOptions } from '../../../services/flightPath/trajectoryBuilder';
import { loadTarselTrajectory, type TarselTrajectory } from './index';

interface FixtureCase {
  name: string;
  records: ArincRecord[];
  options: ProcedureBuildOptions;
}
const fixtures = new URL('../../../../core/trajectory/tests/fixtures/', import.meta.url);
const cases = JSON.parse(readFileSync(new URL('procedures.json', fixtures), 'utf8')) as FixtureCase[];
const nativeAnswers = JSON.parse(readFileSync(new URL('procedures.native.json', fixtures), 'utf8')) as Array<{
  name: string;
  answer: { ok?: LegTrajectory[]; error?: string };
}>;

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
    // Multi-byte text on both sides: the inputs are measured in UTF-8 bytes and the error comes back whole.
    const named = [{ pathTermination: 'TF', waypointIdentifier: '虹桥', waypointLatitude: 31.3, waypointLongitude: 121.9 }];
    expect(() => module.buildProcedure(named, { procedureKind: '出港' } as unknown as ProcedureBuildOptions)).toThrowError(
      "Failed to deserialize options: member 'procedureKind' must be SID, STAR or IAP, not '出港'",
    );
    expect(module.buildProcedure(named, SID)[0].endPoint).toEqual({ lat: 31.3, lon: 121.9 });
    expect(() => module.buildProcedure([], {} as ProcedureBuildOptions)).toThrowError(
      "Failed to deserialize options: missing member 'procedureKind'",
    );
  });

  it('agrees with the native build on every terminator: codes, point counts, coordinates within 1e-9 degrees', () => {
    expect(nativeAnswers.map((a) => a.name)).toEqual(cases.map((c) => c.name));
    cases.forEach((fixture, i) => {
      const native = nativeAnswers[i].answer;
      let answer: { ok?: LegTrajectory[]; error?: string };
      try {
        answer = { ok: module.buildProcedure(fixture.records, fixture.options) };
      } catch (error) {
        answer = { error: (error as Error).message };
      }
      expect(answer.error, fixture.name).toBe(native.error);
      const legs = answer.ok ?? [];
      const expected = native.ok ?? [];
      expect(legs.map((l) => [l.terminationCode, l.points.length, l.isDashed, l.allowSmoothing]), fixture.name).toEqual(
        expected.map((l) => [l.terminationCode, l.points.length, l.isDashed, l.allowSmoothing]),
      );
      legs.forEach((leg, j) => {
        [...leg.points, leg.endPoint].forEach((p, k) => {
          const q = k < leg.points.length ? expected[j].points[k] : expected[j].endPoint;
          const where = `${fixture.name} leg ${j} point ${k}`;
          expect(Math.abs(p.lat - q.lat), where).toBeLessThanOrEqual(1e-9);
          expect(Math.abs(p.lon - q.lon), where).toBeLessThanOrEqual(1e-9);
          expect(p.altitude === undefined, where).toBe(q.altitude === undefined);
          if (p.altitude !== undefined && q.altitude !== undefined) expect(Math.abs(p.altitude - q.altitude), where).toBeLessThanOrEqual(1e-9);
        });
      });
    });
  });
});
