import { along, bbox, length, lineString } from '@turf/turf';
import type { Feature, FeatureCollection, LineString, Point } from 'geojson';
import type { GeoPoint, LegTrajectory, ProcedureBuildOptions, TrajectoryBuilder } from '../flightPath/trajectoryBuilder';
import { toArincRecords } from '../shared/procedureLegUtils';
import { formatApproachIdentifier } from './formatApproachIdentifier';
import {
  legsOf,
  proceduresOfKind,
  transitionsOf,
  type AirportProcedures,
  type ProcedureKind,
  type ProcedureLeg,
  type RunwayProcedureSet,
} from './normalizeAirportProcedures';
import { buildProcedureId, isValidTransitionIdentifier, runwaySet } from './procedureGrouping';

export type { GeoPoint, LegTrajectory, ProcedureBuildOptions };
export type BuildProcedure = TrajectoryBuilder['buildProcedure'];

export const PROCEDURE_PALETTE = ['#fb923c', '#f472b6', '#facc15', '#38bdf8', '#a78bfa', '#4ade80', '#fbbf24', '#2dd4bf'] as const;
export const FADED_COLOR = '#94a3b8';

const IGNORED_TRANSITIONS = new Set(['', 'NULL', 'NIL', 'NONE', 'ALL', 'N/A']);
const LABEL_FRACTION = 0.42;
const LABEL_MAX_FRACTION = 0.88;
const LABEL_MIN_KM = 0.001;

function finite(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** Transition names for the module: trimmed, upper case, once each, without the placeholders. */
export function selectedTransitionIdentifiers(transitions: readonly (string | null | undefined)[]): string[] {
  const out: string[] = [];
  for (const raw of transitions) {
    const name = (raw ?? '').trim().toUpperCase();
    if (IGNORED_TRANSITIONS.has(name) || out.includes(name)) continue;
    out.push(name);
  }
  return out;
}

/** A runway key as the legs may name its runway transition: RW16L and 16L. */
function runwayTransitionNames(runwayKey: string | null | undefined): string[] {
  const key = (runwayKey ?? '').trim().toUpperCase();
  if (!key) return [];
  const bare = key.replace(/^RWY?/, '');
  return bare && bare !== key ? [key, `RW${bare}`, bare] : [key, `RW${key}`];
}

export interface TrajectoryRequest {
  legs: readonly ProcedureLeg[];
  kind: ProcedureKind;
  runwaySet: RunwayProcedureSet | null | undefined;
  runwayKey: string;
  procedureIdentifier: string | null;
  transitionIdentifiers: readonly (string | null | undefined)[];
}

/**
 * Builds one procedure's flown path. Legs of other procedures are dropped
 * first; the runway's own transition is always selected so that runway legs
 * are drawn with the rest. Resolves to null when no leg is left.
 */
export async function computeProcedureTrajectory(request: TrajectoryRequest, build: BuildProcedure): Promise<LegTrajectory[] | null> {
  const wanted = (request.procedureIdentifier ?? '').trim().toUpperCase();
  let legs = request.legs;
  const carriesIds = legs.some((leg) => typeof leg.procedure_identifier === 'string' && leg.procedure_identifier.trim() !== '');
  if (wanted && carriesIds) legs = legs.filter((leg) => String(leg.procedure_identifier ?? '').trim().toUpperCase() === wanted);
  if (legs.length === 0) return null;

  const set = request.runwaySet;
  const meta = set?.runway_metadata;
  const sid = request.kind === 'SID';
  const threshold = set?.threshold_coordinate;
  const lat = finite(threshold?.lat);
  const lon = finite(threshold?.lon);
  const options: ProcedureBuildOptions = {
    procedureKind: request.kind === 'APP' ? 'IAP' : request.kind,
    selectedTransitionIdentifiers: selectedTransitionIdentifiers([
      ...request.transitionIdentifiers,
      ...runwayTransitionNames(request.runwayKey),
      ...runwayTransitionNames(set?.runway_identifier),
    ]),
    initialPos: sid && lat !== undefined && lon !== undefined ? { lat, lon } : null,
  };
  const elevation = finite(meta?.threshold_elevation);
  if (elevation !== undefined) options.initialAltitude = elevation;
  const declination = finite(meta?.magnetic_declination);
  if (declination !== undefined) options.magVar = declination;
  const bearing = finite(meta?.true_bearing);
  if (sid && bearing !== undefined) options.runwayTrueHeading = bearing;
  return build(toArincRecords(legs), options);
}

/** One procedure entry the overlay draws (a procedure with one of its transitions). */
export interface ProcedureDrawEntry {
  procedureId: string;
  procedureIdentifier: string;
  transition: string | null;
  label: string;
  legs: ProcedureLeg[];
}

function entryLabel(kind: ProcedureKind, procedureIdentifier: string, transition: string): string {
  if (kind !== 'APP') return transition ? `${procedureIdentifier} · ${transition}` : procedureIdentifier;
  const name = formatApproachIdentifier(procedureIdentifier) || procedureIdentifier;
  if (!transition) return name;
  return `${name} · ${formatApproachIdentifier(transition) || transition}`;
}

/** The entries of one kind on one runway, in drawing order. */
export function procedureDrawEntries(set: RunwayProcedureSet | undefined, runwayKey: string, kind: ProcedureKind): ProcedureDrawEntry[] {
  const entries: ProcedureDrawEntry[] = [];
  const seen = new Set<string>();
  const push = (procedureIdentifier: string, transition: string, legs: ProcedureLeg[]) => {
    const procedureId = buildProcedureId(kind, runwayKey, procedureIdentifier, transition);
    if (seen.has(procedureId)) return;
    seen.add(procedureId);
    entries.push({ procedureId, procedureIdentifier, transition: transition || null, label: entryLabel(kind, procedureIdentifier, transition), legs });
  };
  for (const procedure of proceduresOfKind(set, kind)) {
    const id = procedure.procedure_identifier;
    const all = transitionsOf(procedure);
    const transitions = kind === 'SID' ? all.filter((t) => isValidTransitionIdentifier(t.transition_identifier)) : all;
    if (transitions.length === 0) {
      push(id, '', legsOf(procedure));
      continue;
    }
    for (const transition of transitions) push(id, (transition.transition_identifier ?? '').trim(), legsOf(transition));
  }
  return entries;
}

export interface DrawnProcedure {
  procedureId: string;
  label: string;
  trajectory: LegTrajectory[];
}

/**
 * Every procedure of a kind on a runway with its flown path. A procedure
 * whose path cannot be built, or has no segment, is left out.
 */
export async function computeProcedureDrawings(
  procedures: AirportProcedures | null | undefined,
  runwayKey: string,
  kind: ProcedureKind,
  build: BuildProcedure,
): Promise<DrawnProcedure[]> {
  const set = runwaySet(procedures, runwayKey);
  if (!set) return [];
  const drawn: DrawnProcedure[] = [];
  for (const entry of procedureDrawEntries(set, runwayKey, kind)) {
    try {
      const trajectory = await computeProcedureTrajectory(
        { legs: entry.legs, kind, runwaySet: set, runwayKey, procedureIdentifier: entry.procedureIdentifier, transitionIdentifiers: [entry.transition] },
        build,
      );
      if (trajectory && trajectory.length > 0) drawn.push({ procedureId: entry.procedureId, label: entry.label, trajectory });
    } catch (error) {
      console.debug('[procedures] no path for', entry.procedureId, error);
    }
  }
  return drawn;
}

export interface ProcedureLineProperties {
  kind: 'procedure-line';
  procedureId: string;
  legIndex: number;
  label: string;
  color: string;
  lineOpacity: number;
  lineWidth: number;
  isDashed: boolean;
}

export interface ProcedureLabelProperties {
  kind: 'procedure-label';
  procedureId: string;
  textLabel: string;
  labelBg: string;
  showLabel: true;
}

export interface ProcedureStyle {
  color: string;
  lineOpacity: number;
  lineWidth: number;
  showLabel: boolean;
}

export function procedureStyle(paletteColor: string, procedureId: string, selectedId: string | null): ProcedureStyle {
  const selected = selectedId !== null && procedureId === selectedId;
  const faded = selectedId !== null && !selected;
  if (faded) return { color: FADED_COLOR, lineOpacity: 0.06, lineWidth: 6, showLabel: false };
  return { color: paletteColor, lineOpacity: selected ? 0.78 : 0.52, lineWidth: selected ? 9 : 8, showLabel: true };
}

function coordinates(points: readonly GeoPoint[]): [number, number][] {
  return points.map((p) => [p.lon, p.lat]);
}

/** Where a procedure's label sits: 42 % along its longest segment, kept inside it. */
export function labelPosition(segments: readonly GeoPoint[][]): [number, number] | null {
  let best: { coords: [number, number][]; km: number } | null = null;
  for (const points of segments) {
    if (points.length < 2) continue;
    const coords = coordinates(points);
    const km = length(lineString(coords), { units: 'kilometers' });
    if (!best || km > best.km) best = { coords, km };
  }
  if (!best) return null;
  if (!(best.km > 1e-9)) return best.coords[Math.floor((best.coords.length - 1) / 2)];
  const distance = Math.min(Math.max(best.km * LABEL_FRACTION, LABEL_MIN_KM), best.km * LABEL_MAX_FRACTION);
  return along(lineString(best.coords), distance, { units: 'kilometers' }).geometry.coordinates as [number, number];
}

/**
 * The map features of the drawn procedures for one selection. Only styling
 * depends on the selection; the paths are computed once per runway and kind.
 */
export function styleProcedureFeatures(
  drawn: readonly DrawnProcedure[],
  kind: ProcedureKind,
  selectedId: string | null,
  palette: readonly string[] = PROCEDURE_PALETTE,
): FeatureCollection<LineString | Point> {
  const features: Feature<LineString | Point>[] = [];
  const hideDashed = kind === 'APP' && selectedId === null;
  drawn.forEach((procedure, index) => {
    const paletteColor = palette[index % palette.length];
    const style = procedureStyle(paletteColor, procedure.procedureId, selectedId);
    const segments: GeoPoint[][] = [];
    procedure.trajectory.forEach((segment, legIndex) => {
      if (!segment.points || segment.points.length < 2) return;
      if (segment.isDashed && hideDashed) return;
      segments.push(segment.points);
      const properties: ProcedureLineProperties = {
        kind: 'procedure-line',
        procedureId: procedure.procedureId,
        legIndex,
        label: procedure.label,
        color: style.color,
        lineOpacity: style.lineOpacity,
        lineWidth: style.lineWidth,
        isDashed: Boolean(segment.isDashed),
      };
      features.push({ type: 'Feature', id: `${procedure.procedureId}:${legIndex}`, properties, geometry: { type: 'LineString', coordinates: coordinates(segment.points) } });
    });
    if (!style.showLabel) return;
    const at = labelPosition(segments);
    if (!at) return;
    const properties: ProcedureLabelProperties = {
      kind: 'procedure-label',
      procedureId: procedure.procedureId,
      textLabel: procedure.label,
      labelBg: paletteColor,
      showLabel: true,
    };
    features.push({ type: 'Feature', id: `${procedure.procedureId}:label`, properties, geometry: { type: 'Point', coordinates: at } });
  });
  return { type: 'FeatureCollection', features };
}

/** All features of a kind on a runway for a selection; an unknown runway gives none. */
export async function buildProcedureOverlayFeatures(
  procedures: AirportProcedures | null | undefined,
  runwayKey: string,
  kind: ProcedureKind,
  selectedId: string | null,
  build: BuildProcedure,
  palette: readonly string[] = PROCEDURE_PALETTE,
): Promise<FeatureCollection<LineString | Point>> {
  const drawn = await computeProcedureDrawings(procedures, runwayKey, kind, build);
  return styleProcedureFeatures(drawn, kind, selectedId, palette);
}

/** The map fits once per key: overlay key and how many procedures are drawn, so a selection never re-fits. */
export function procedureFitKey(overlayKey: string, drawnCount: number): string {
  return `${overlayKey}|${drawnCount}`;
}

/** Bounds of the line features as [west, south, east, north]; null without lines. */
export function procedureLineBounds(collection: FeatureCollection): [number, number, number, number] | null {
  const lines = collection.features.filter((f) => f.geometry?.type === 'LineString');
  if (lines.length === 0) return null;
  const [west, south, east, north] = bbox({ type: 'FeatureCollection', features: lines });
  return [west, south, east, north];
}
