import { distance } from '@turf/turf';
import type { Feature, Point } from 'geojson';
import { describe, expect, it, vi } from 'vitest';
import type { ArincRecord } from '../flightPath/trajectoryBuilder';
import {
  computeProcedureDrawings,
  computeProcedureTrajectory,
  labelPosition,
  procedureDrawEntries,
  procedureFitKey,
  PROCEDURE_PALETTE,
  styleProcedureFeatures,
  type BuildProcedure,
  type DrawnProcedure,
  type GeoPoint,
  type LegTrajectory,
  type ProcedureBuildOptions,
} from './procedureGeometry';
import { leg, route, runwayFixture } from './testing/procedureFixtures';

/** A builder that records what it was asked and draws each leg as a short line. */
function recordingBuilder(fail: (records: ArincRecord[]) => boolean = () => false) {
  const calls: { records: ArincRecord[]; options: ProcedureBuildOptions }[] = [];
  const build: BuildProcedure = async (records, options) => {
    calls.push({ records, options: options! });
    if (fail(records)) throw new Error('RF/AF 航段缺少前序定位点');
    return records.map((_, i) => segment([[0, i], [0, i + 0.1]]));
  };
  return { build, calls };
}

function segment(lonLat: [number, number][], isDashed = false): LegTrajectory {
  const points: GeoPoint[] = lonLat.map(([lon, lat]) => ({ lon, lat }));
  return { points, endPoint: points[points.length - 1], isDashed, terminationCode: 'TF' };
}

// 1° of longitude on the equator, in km, on the sphere the map measures with.
const KM_PER_DEG = distance([0, 0], [1, 0], { units: 'kilometers' });

describe('computeProcedureTrajectory', () => {
  const set = runwayFixture();
  const legs = [leg('ABC1A', 'DER16L', 'RW16L'), leg('ABC1A', 'ABC', 'ABC'), leg('XYZ1A', 'XYZ', 'XYZ')];

  it.each([
    [
      'SID: the entry’s transition and both forms of the runway key; threshold start and runway heading',
      { kind: 'SID', runwayKey: 'RW16L', procedureIdentifier: 'abc1a ', transitionIdentifiers: ['ABC'] },
      {
        procedureKind: 'SID',
        selectedTransitionIdentifiers: ['ABC', 'RW16L', '16L'],
        initialPos: { lat: 31.2, lon: 121.8 },
        initialAltitude: 12,
        magVar: -6.5,
        runwayTrueHeading: 162.3,
      },
    ],
    [
      'approach: IAP, no start position, no runway heading; placeholders dropped, each name once',
      { kind: 'APP', runwayKey: '16L', procedureIdentifier: 'ABC1A', transitionIdentifiers: [' alpha', 'ALPHA', 'N/A', 'none', 'ALL', 'nil', 'NULL', '', null] },
      { procedureKind: 'IAP', selectedTransitionIdentifiers: ['ALPHA', '16L', 'RW16L'], initialPos: null, initialAltitude: 12, magVar: -6.5 },
    ],
  ] as const)('%s', async (_, request, options) => {
    const { build, calls } = recordingBuilder();
    await computeProcedureTrajectory({ legs, runwaySet: set, ...request }, build);
    expect(calls[0].options).toEqual(options);
    // Only the legs of the asked procedure go to the module.
    expect(calls[0].records.map((r) => r.waypointIdentifier)).toEqual(['DER16L', 'ABC']);
  });

  it('starts a SID nowhere in particular when the threshold is unknown, and leaves unknown figures to the module', async () => {
    const { build, calls } = recordingBuilder();
    const bare = { threshold_coordinate: { lat: null, lon: 121.8 }, runway_metadata: { threshold_elevation: null } };
    await computeProcedureTrajectory({ legs, kind: 'SID', runwaySet: bare, runwayKey: 'RW16L', procedureIdentifier: 'ABC1A', transitionIdentifiers: [] }, build);
    expect(calls[0].options).toEqual({ procedureKind: 'SID', selectedTransitionIdentifiers: ['RW16L', '16L'], initialPos: null });
  });

  it('builds nothing when every leg belongs to another procedure', async () => {
    const { build, calls } = recordingBuilder();
    const result = await computeProcedureTrajectory({ legs, kind: 'SID', runwaySet: set, runwayKey: 'RW16L', procedureIdentifier: 'OTHER1', transitionIdentifiers: [] }, build);
    expect(result).toBeNull();
    expect(calls).toHaveLength(0);
  });

  it('keeps every leg when the legs name no procedure', async () => {
    const { build, calls } = recordingBuilder();
    const anonymous = [{ waypoint_identifier: 'A' }, { waypoint_identifier: 'B', procedure_identifier: ' ' }];
    await computeProcedureTrajectory({ legs: anonymous, kind: 'STAR', runwaySet: set, runwayKey: 'RW16L', procedureIdentifier: 'X', transitionIdentifiers: [] }, build);
    expect(calls[0].records).toHaveLength(2);
  });

  it('hands the module every leg field under its own name', async () => {
    const { build, calls } = recordingBuilder();
    const full = {
      seqno: 30, procedure_identifier: 'P1', transition_identifier: 'T', waypoint_icao_code: 'ZS', waypoint_identifier: 'W',
      waypoint_latitude: 31, waypoint_longitude: 121, waypoint_description_code: 'E  M', turn_direction: 'L', rnp: 1,
      path_termination: 'RF', recommanded_navaid: 'PD', recommanded_navaid_latitude: 31.1, recommanded_navaid_longitude: 121.1,
      arc_radius: 3.2, theta: 10, rho: 4, magnetic_course: 164, route_distance_holding_distance_time: 5, distance_time: 'D',
      altitude_description: '+', altitude1: 3000, altitude2: null, transition_altitude: 9800, speed_limit_description: '-',
      speed_limit: 210, vertical_angle: -3, center_waypoint: 'C', center_waypoint_latitude: 31.2, center_waypoint_longitude: 121.2,
      aircraft_category: 'C',
    };
    await computeProcedureTrajectory({ legs: [full, {}], kind: 'STAR', runwaySet: set, runwayKey: 'RW16L', procedureIdentifier: null, transitionIdentifiers: [] }, build);
    expect(calls[0].records).toEqual([
      {
        seqno: 30, routeType: '', procedureIdentifier: 'P1', transitionIdentifier: 'T', waypointIcaoCode: 'ZS', waypointIdentifier: 'W',
        waypointLatitude: 31, waypointLongitude: 121, waypointDescriptionCode: 'E  M', turnDirection: 'L', rnp: 1,
        pathTermination: 'RF', recommandedNavaid: 'PD', recommandedNavaidLatitude: 31.1, recommandedNavaidLongitude: 121.1,
        arcRadius: 3.2, theta: 10, rho: 4, magneticCourse: 164, routeDistanceHoldingDistanceTime: 5, distanceTime: 'D',
        altitudeDescription: '+', altitude1: 3000, altitude2: null, transitionAltitude: 9800, speedLimitDescription: '-',
        speedLimit: 210, verticalAngle: -3, centerWaypoint: 'C', centerWaypointLatitude: 31.2, centerWaypointLongitude: 121.2,
        aircraftCategory: 'C',
      },
      { routeType: '' },
    ]);
  });
});

describe('procedureDrawEntries', () => {
  const set = runwayFixture();
  it.each([
    ['SID', ['SID:RW16L:ABC1A:ABC', 'ABC1A · ABC'], ['SID:RW16L:DEF1A:DEF', 'DEF1A · DEF'], ['SID:RW16L:DEF1A:GHI', 'DEF1A · GHI'], ['SID:RW16L:JKL1A', 'JKL1A'], ['SID:RW16L:JKL2A', 'JKL2A']],
    ['STAR', ['STAR:RW16L:MNO1A:MNO', 'MNO1A · MNO'], ['STAR:RW16L:MNO1A', 'MNO1A'], ['STAR:RW16L:PQR1A', 'PQR1A']],
    // Every approach of the set, the other runway's included.
    ['APP', ['APP:RW16L:I16L', 'ILS 16L'], ['APP:RW16L:I16L:ALPHA', 'ILS 16L · ALPHA'], ['APP:RW16L:I16R', 'ILS 16R'], ['APP:RW16L:R16LY:ALPHA', 'RNAV Y 16L · ALPHA'], ['APP:RW16L:R16LY:BRAVO', 'RNAV Y 16L · BRAVO'], ['APP:RW16L:VIS16', 'VIS16']],
  ] as const)('%s', (kind, ...expected) => {
    expect(procedureDrawEntries(set, 'RW16L', kind).map((e) => [e.procedureId, e.label])).toEqual(expected);
  });

  it('draws a SID transition from its own complete legs and selects that transition', async () => {
    const { build, calls } = recordingBuilder();
    await computeProcedureDrawings({ airport_icao: 'ZSPD', runways: { RW16L: set } }, 'RW16L', 'SID', build);
    const abc = calls[0];
    expect(abc.records.map((r) => r.waypointIdentifier)).toEqual(['DER16L', 'SA501', 'SA502', 'ABC']);
    expect(abc.options.selectedTransitionIdentifiers).toEqual(['ABC', 'RW16L', '16L']);
  });
});

describe('computeProcedureDrawings', () => {
  it('leaves out procedures that fail or draw nothing, so the palette goes to the drawn ones', async () => {
    const sids = [
      { procedure_identifier: 'BAD1', compiled_legs: route('BAD1', ['X']) },
      { procedure_identifier: 'GOOD1', compiled_legs: route('GOOD1', ['Y']) },
      { procedure_identifier: 'EMPTY1', compiled_legs: [] },
    ];
    const { build } = recordingBuilder((records) => records[0]?.procedureIdentifier === 'BAD1');
    const procedures = { airport_icao: 'ZSPD', runways: { RW16L: { sids } } };
    const drawn = await computeProcedureDrawings(procedures, 'RW16L', 'SID', build);
    expect(drawn.map((d) => d.procedureId)).toEqual(['SID:RW16L:GOOD1']);
    const line = styleProcedureFeatures(drawn, 'SID', null).features[0];
    expect(line.properties?.color).toBe(PROCEDURE_PALETTE[0]);
    expect(await computeProcedureDrawings(procedures, 'RW34R', 'SID', build)).toEqual([]);
  });
});

function drawnProcedure(id: string, segments: LegTrajectory[]): DrawnProcedure {
  return { procedureId: id, label: id, trajectory: segments };
}

const lines = (features: Feature[]) => features.filter((f) => f.properties?.kind === 'procedure-line');
const labels = (features: Feature[]) => features.filter((f) => f.properties?.kind === 'procedure-label') as Feature<Point>[];

describe('styleProcedureFeatures', () => {
  it('hands out the palette in drawing order and starts again at the ninth', () => {
    const nine = Array.from({ length: 9 }, (_, i) => drawnProcedure(`SID:RW16L:P${i}`, [segment([[i, 0], [i, 1]])]));
    const colours = lines(styleProcedureFeatures(nine, 'SID', null).features).map((f) => f.properties?.color);
    expect(colours).toEqual([...PROCEDURE_PALETTE, PROCEDURE_PALETTE[0]]);
  });

  const pair = [drawnProcedure('SID:RW16L:A1', [segment([[0, 0], [0, 1]])]), drawnProcedure('SID:RW16L:B1', [segment([[1, 0], [1, 1]])])];
  it.each([
    ['nothing selected', null, [[PROCEDURE_PALETTE[0], 0.52, 8], [PROCEDURE_PALETTE[1], 0.52, 8]], ['SID:RW16L:A1', 'SID:RW16L:B1']],
    ['A1 selected', 'SID:RW16L:A1', [[PROCEDURE_PALETTE[0], 0.78, 9], ['#94a3b8', 0.06, 6]], ['SID:RW16L:A1']],
    ['an id not drawn', 'SID:RW16L:Z9', [['#94a3b8', 0.06, 6], ['#94a3b8', 0.06, 6]], []],
  ])('styles lines and labels with %s', (_, selected, styles, labelled) => {
    const { features } = styleProcedureFeatures(pair, 'SID', selected);
    expect(lines(features).map((f) => [f.properties?.color, f.properties?.lineOpacity, f.properties?.lineWidth])).toEqual(styles);
    expect(labels(features).map((f) => f.properties?.procedureId)).toEqual(labelled);
  });

  it('names features by procedure and segment, and keeps the palette colour as the label halo', () => {
    const { features } = styleProcedureFeatures([drawnProcedure('SID:RW16L:A1:ABC', [segment([[0, 0]]), segment([[0, 0], [0, 1]])])], 'SID', null);
    expect(features.map((f) => f.id)).toEqual(['SID:RW16L:A1:ABC:1', 'SID:RW16L:A1:ABC:label']);
    expect(features[0].properties).toMatchObject({ kind: 'procedure-line', legIndex: 1, label: 'SID:RW16L:A1:ABC', isDashed: false });
    expect(features[1].properties).toEqual({ kind: 'procedure-label', procedureId: 'SID:RW16L:A1:ABC', textLabel: 'SID:RW16L:A1:ABC', labelBg: PROCEDURE_PALETTE[0], showLabel: true });
  });

  it.each([
    ['APP', null, false],
    ['APP', 'APP:RW16L:OTHER', true],
    ['APP', 'APP:RW16L:I16L', true],
    ['SID', null, true],
  ] as const)('%s with selection %s draws the missed approach: %s', (kind, selected, shown) => {
    const approach = drawnProcedure('APP:RW16L:I16L', [segment([[0, 0], [0, 1]]), segment([[0, 1], [0, 2]], true)]);
    const dashed = lines(styleProcedureFeatures([approach], kind, selected).features).filter((f) => f.properties?.isDashed);
    expect(dashed.length > 0).toBe(shown);
  });
});

describe('labelPosition', () => {
  const km = (value: number) => value / KM_PER_DEG;
  it.each([
    ['42 % along the longest segment', [[[0, 0], [km(1), 0]], [[0, 1], [km(10), 1]]], [km(4.2), 1]],
    ['a 2 m segment: at least 1 m in', [[[0, 0], [km(0.002), 0]]], [km(0.001), 0]],
    ['a zero-length segment gives its middle point', [[[5, 5], [5, 5], [5, 5]]], [5, 5]],
  ] as const)('%s', (_, segments, expected) => {
    const points = segments.map((s) => s.map(([lon, lat]) => ({ lon, lat })));
    const at = labelPosition(points)!;
    expect(at[0]).toBeCloseTo(expected[0], 6);
    expect(at[1]).toBeCloseTo(expected[1], 6);
  });

  it('has no place without a segment of two points', () => {
    expect(labelPosition([[{ lon: 1, lat: 1 }]])).toBeNull();
  });
});

describe('procedureFitKey', () => {
  it('changes with the drawn procedures, never with the selection', async () => {
    const pairA = [drawnProcedure('A', [segment([[0, 0], [0, 1]])]), drawnProcedure('B', [segment([[0, 0], [0, 1], [0, 2]], true)])];
    // Selecting adds dashed lines and removes labels; the key must not move.
    const before = styleProcedureFeatures(pairA, 'APP', null).features.length;
    const after = styleProcedureFeatures(pairA, 'APP', 'A').features.length;
    expect(before).not.toBe(after);
    expect(procedureFitKey('ZSPD|RW16L|APP', pairA.length)).toBe('ZSPD|RW16L|APP|2');
    expect(procedureFitKey('ZSPD|RW16L|SID', 2)).not.toBe(procedureFitKey('ZSPD|RW16L|APP', 2));
  });
});

vi.spyOn(console, 'debug').mockImplementation(() => {});
