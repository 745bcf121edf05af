/**
 * Procedure trajectories: ARINC 424 leg records in, flown polylines out.
 * The computation lives in the tarsel_trajectory module; callers go through
 * `trajectoryBuilder`, which loads it on first use.
 */
import { wasmTrajectoryBuilder } from './wasmTrajectoryBuilder';

/** A position; `altitude` in feet, absent when unknown. */
export interface GeoPoint {
  lat: number;
  lon: number;
  altitude?: number;
}

/**
 * One ARINC 424 leg, members renamed from the backend's snake case. Every
 * member may be absent or null; a latitude or longitude of 0 counts as missing.
 */
export interface ArincRecord {
  seqno?: number | null;
  routeType?: string | null;
  procedureIdentifier?: string | null;
  transitionIdentifier?: string | null;
  waypointIcaoCode?: string | null;
  waypointIdentifier?: string | null;
  waypointLatitude?: number | null;
  waypointLongitude?: number | null;
  waypointDescriptionCode?: string | null;
  turnDirection?: string | null;
  rnp?: number | null;
  pathTermination?: string | null;
  recommandedNavaid?: string | null;
  recommandedNavaidLatitude?: number | null;
  recommandedNavaidLongitude?: number | null;
  arcRadius?: number | null;
  theta?: number | null;
  rho?: number | null;
  magneticCourse?: number | null;
  routeDistanceHoldingDistanceTime?: number | null;
  distanceTime?: string | null;
  altitudeDescription?: string | null;
  altitude1?: number | null;
  altitude2?: number | null;
  transitionAltitude?: number | null;
  speedLimitDescription?: string | null;
  speedLimit?: number | null;
  verticalAngle?: number | null;
  centerWaypoint?: string | null;
  centerWaypointLatitude?: number | null;
  centerWaypointLongitude?: number | null;
  aircraftCategory?: string | null;
}

export type ProcedureKind = 'SID' | 'STAR' | 'IAP';

export interface ProcedureBuildOptions {
  procedureKind: ProcedureKind;
  /** Named transitions to keep; records of other named transitions are dropped. */
  selectedTransitionIdentifiers?: string[] | null;
  /** Where the first segment starts (the runway threshold for departures). */
  initialPos?: GeoPoint | null;
  /** Feet; 0 when absent. */
  initialAltitude?: number | null;
  /** Degrees east-positive, added to magnetic courses; 0 when absent. */
  magVar?: number | null;
  /** Degrees true; departures only. */
  runwayTrueHeading?: number | null;
}

/** One drawn leg, in flight order. */
export interface LegTrajectory {
  points: GeoPoint[];
  endPoint: GeoPoint;
  /** True for legs after the missed-approach point. */
  isDashed: boolean;
  /** The leg's path terminator, possibly with `_NO_SMOOTH` or `_FALLBACK_DIRECT_NO_SMOOTH`. */
  terminationCode: string;
  allowSmoothing?: boolean;
}

export interface TrajectoryBuilder {
  /**
   * Builds one procedure. Rejects with an Error whose message is the
   * module's own text (for instance "RF/AF 航段缺少前序定位点").
   * Without options: a SID with no transitions selected.
   */
  buildProcedure(records: ArincRecord[], options?: ProcedureBuildOptions): Promise<LegTrajectory[]>;
}

export const DEFAULT_BUILD_OPTIONS: ProcedureBuildOptions = Object.freeze({
  procedureKind: 'SID',
  selectedTransitionIdentifiers: [],
}) as ProcedureBuildOptions;

/** The builder the application uses. */
export const trajectoryBuilder: TrajectoryBuilder = wasmTrajectoryBuilder;
