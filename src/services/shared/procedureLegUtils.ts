import type { ProcedureLegRecord } from '../api/services/airport';
import type { ArincRecord } from '../flightPath/trajectoryBuilder';

/** Backend field → module member; the "recommanded" spelling is the backend's own. */
const FIELD_MAP: ReadonlyArray<readonly [keyof ProcedureLegRecord & string, keyof ArincRecord]> = [
  ['seqno', 'seqno'],
  ['procedure_identifier', 'procedureIdentifier'],
  ['transition_identifier', 'transitionIdentifier'],
  ['waypoint_icao_code', 'waypointIcaoCode'],
  ['waypoint_identifier', 'waypointIdentifier'],
  ['waypoint_latitude', 'waypointLatitude'],
  ['waypoint_longitude', 'waypointLongitude'],
  ['waypoint_description_code', 'waypointDescriptionCode'],
  ['turn_direction', 'turnDirection'],
  ['rnp', 'rnp'],
  ['path_termination', 'pathTermination'],
  ['recommanded_navaid', 'recommandedNavaid'],
  ['recommanded_navaid_latitude', 'recommandedNavaidLatitude'],
  ['recommanded_navaid_longitude', 'recommandedNavaidLongitude'],
  ['arc_radius', 'arcRadius'],
  ['theta', 'theta'],
  ['rho', 'rho'],
  ['magnetic_course', 'magneticCourse'],
  ['route_distance_holding_distance_time', 'routeDistanceHoldingDistanceTime'],
  ['distance_time', 'distanceTime'],
  ['altitude_description', 'altitudeDescription'],
  ['altitude1', 'altitude1'],
  ['altitude2', 'altitude2'],
  ['transition_altitude', 'transitionAltitude'],
  ['speed_limit_description', 'speedLimitDescription'],
  ['speed_limit', 'speedLimit'],
  ['vertical_angle', 'verticalAngle'],
  ['center_waypoint', 'centerWaypoint'],
  ['center_waypoint_latitude', 'centerWaypointLatitude'],
  ['center_waypoint_longitude', 'centerWaypointLongitude'],
  ['aircraft_category', 'aircraftCategory'],
];

/** A backend leg as the trajectory module reads it; values travel unchanged, the module checks their types. */
export function toArincRecord(leg: ProcedureLegRecord): ArincRecord {
  const record: ArincRecord = { routeType: typeof leg.route_type === 'string' ? leg.route_type : '' };
  const out = record as unknown as Record<string, unknown>;
  for (const [from, to] of FIELD_MAP) {
    const value = leg[from];
    if (value !== undefined) out[to] = value;
  }
  return record;
}

export function toArincRecords(legs: readonly ProcedureLegRecord[]): ArincRecord[] {
  return legs.map(toArincRecord);
}
