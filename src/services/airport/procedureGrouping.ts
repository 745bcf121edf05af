import { i18n } from '../../i18n';
import { approachMatchesRunway, formatApproachIdentifier } from './formatApproachIdentifier';
import {
  legsOf,
  proceduresOfKind,
  transitionsOf,
  type AirportProcedure,
  type AirportProcedures,
  type ProcedureKind,
  type ProcedureLeg,
  type ProcedureTransition,
  type RunwayProcedureSet,
} from './normalizeAirportProcedures';

export { approachMatchesRunway };

export type Translate = (key: string, params?: Record<string, unknown>) => string;
export type ProcedureGroupMode = 'fix' | 'procedure';

const defaultTranslate: Translate = (key, params) => i18n.t(key, params);

/** One line of the procedure tab (also offered by the dispatch pickers). */
export interface ProcedureRow {
  rowKey: string;
  fullId: string;
  procedureIdentifier: string;
  transitionIdentifier: string | null;
  title: string;
  transitionLabel: string;
  subtitle?: string;
  legSummary: string;
  legsDetail: string;
}

export interface ProcedureGroup {
  key: string;
  title: string;
  rows: ProcedureRow[];
}

export interface ProcedureListEntry {
  key: string;
  procedureIdentifier: string;
  title: string;
  subtitle?: string;
  groupKey: string;
  groupTitle: string;
}

export interface TransitionListEntry {
  key: string;
  transitionIdentifier: string;
  title: string;
  subtitle?: string;
  fullProcedureId: string;
}

export interface ParsedProcedureId {
  kind: ProcedureKind;
  runwayKey: string;
  procedureIdentifier: string;
  transitionIdentifier: string | null;
}

const LEG_SUMMARY_COUNT = 12;

function cleanId(value: string | null | undefined): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** A transition counts when its identifier is neither blank nor "N/A". */
export function isValidTransitionIdentifier(identifier: string | null | undefined): boolean {
  const text = cleanId(identifier).toUpperCase();
  return text !== '' && text !== 'N/A';
}

function validTransitions(procedure: AirportProcedure): ProcedureTransition[] {
  return transitionsOf(procedure).filter((t) => isValidTransitionIdentifier(t.transition_identifier));
}

/** KIND:RUNWAY:PROCEDURE, with ":TRANSITION" when there is one. */
export function buildProcedureId(kind: ProcedureKind, runwayKey: string, procedureIdentifier: string, transition?: string | null): string {
  const base = `${kind}:${runwayKey}:${procedureIdentifier}`;
  const trans = cleanId(transition);
  return trans ? `${base}:${trans}` : base;
}

export function parseProcedureId(id: string | null | undefined): ParsedProcedureId | null {
  const parts = (id ?? '').split(':');
  if (parts.length < 3) return null;
  const [kind, runwayKey, procedureIdentifier, transition] = parts;
  if (kind !== 'SID' && kind !== 'STAR' && kind !== 'APP') return null;
  if (!runwayKey || !procedureIdentifier) return null;
  return { kind, runwayKey, procedureIdentifier, transitionIdentifier: transition ? transition : null };
}

function waypointIds(legs: readonly ProcedureLeg[]): string[] {
  return legs.map((leg) => cleanId(leg.waypoint_identifier as string | null | undefined)).filter(Boolean);
}

function legTexts(legs: readonly ProcedureLeg[]): { legSummary: string; legsDetail: string } {
  const ids = waypointIds(legs);
  return { legSummary: ids.slice(0, LEG_SUMMARY_COUNT).join(' → '), legsDetail: ids.join(' → ') };
}

function firstWaypoint(legs: readonly ProcedureLeg[]): string {
  return waypointIds(legs)[0] ?? '';
}

function lastWaypoint(legs: readonly ProcedureLeg[]): string {
  const ids = waypointIds(legs);
  return ids[ids.length - 1] ?? '';
}

/** The only valid transition; else "" when a blank one exists; else the first valid one; null when none. */
export function defaultTransition(transitions: readonly ProcedureTransition[] | null | undefined): string | null {
  const list = transitions ?? [];
  const valid = list.filter((t) => isValidTransitionIdentifier(t.transition_identifier));
  if (valid.length === 1) return cleanId(valid[0].transition_identifier);
  if (list.some((t) => cleanId(t.transition_identifier) === '')) return '';
  return valid.length ? cleanId(valid[0].transition_identifier) : null;
}

/**
 * Legs of the named transition, else of the blank one, else of the first;
 * a procedure without transitions flies its own legs.
 */
export function transitionLegs(procedure: AirportProcedure, transition: string | null | undefined): ProcedureLeg[] {
  const transitions = transitionsOf(procedure);
  if (transitions.length === 0) return legsOf(procedure);
  const wanted = cleanId(transition).toUpperCase();
  const match =
    (wanted ? transitions.find((t) => cleanId(t.transition_identifier).toUpperCase() === wanted) : undefined) ??
    transitions.find((t) => cleanId(t.transition_identifier) === '') ??
    transitions[0];
  return legsOf(match);
}

export function sidLegs(sid: AirportProcedure, transition: string | null | undefined): ProcedureLeg[] {
  if (validTransitions(sid).length === 0 || !cleanId(transition)) return legsOf(sid);
  const legs = transitionLegs(sid, transition);
  return legs.length ? legs : legsOf(sid);
}

export function runwaySet(procedures: AirportProcedures | null | undefined, runwayKey: string | null | undefined): RunwayProcedureSet | undefined {
  if (!procedures || !runwayKey) return undefined;
  return Object.prototype.hasOwnProperty.call(procedures.runways, runwayKey) ? procedures.runways[runwayKey] : undefined;
}

function findProcedure(set: RunwayProcedureSet | undefined, kind: ProcedureKind, procedureIdentifier: string): AirportProcedure | undefined {
  return proceduresOfKind(set, kind).find((p) => p.procedure_identifier === procedureIdentifier);
}

export function hasMultipleTransitions(set: RunwayProcedureSet | undefined, kind: ProcedureKind, procedureIdentifier: string): boolean {
  const procedure = findProcedure(set, kind, procedureIdentifier);
  return procedure ? validTransitions(procedure).length > 1 : false;
}

export function defaultProcedureId(
  set: RunwayProcedureSet | undefined,
  kind: ProcedureKind,
  runwayKey: string,
  procedureIdentifier: string,
  transition?: string | null,
): string {
  if (transition !== undefined && transition !== null) return buildProcedureId(kind, runwayKey, procedureIdentifier, transition);
  const procedure = findProcedure(set, kind, procedureIdentifier);
  const hasValid = procedure ? validTransitions(procedure).length > 0 : false;
  return buildProcedureId(kind, runwayKey, procedureIdentifier, hasValid ? defaultTransition(transitionsOf(procedure!)) : null);
}

/** Display text of a procedure identifier: approaches are formatted, the rest as coded. */
function procedureTitle(kind: ProcedureKind, identifier: string): string {
  return kind === 'APP' ? formatApproachIdentifier(identifier) || identifier : identifier;
}

function transitionTitle(kind: ProcedureKind, transition: string): string {
  return kind === 'APP' ? formatApproachIdentifier(transition) || transition : transition;
}

function transitionSubtitle(kind: ProcedureKind, transition: string | null, t: Translate): string | undefined {
  if (!isValidTransitionIdentifier(transition)) return undefined;
  return kind === 'APP' ? `IAF · ${transition}` : t('airports.procedure.transition', { value: transition });
}

interface RowInput {
  kind: ProcedureKind;
  runwayKey: string;
  procedure: AirportProcedure;
  transition: string | null;
  rowKey: string;
  title: string;
  subtitle?: string;
  legs: readonly ProcedureLeg[];
}

function makeRow(input: RowInput, t: Translate): ProcedureRow {
  const { kind, runwayKey, procedure, transition } = input;
  const valid = isValidTransitionIdentifier(transition);
  return {
    rowKey: input.rowKey,
    fullId: buildProcedureId(kind, runwayKey, procedure.procedure_identifier, transition),
    procedureIdentifier: procedure.procedure_identifier,
    transitionIdentifier: transition,
    title: input.title,
    transitionLabel: valid ? t('airports.procedure.transitionPoint', { value: transition }) : '',
    subtitle: input.subtitle,
    ...legTexts(input.legs),
  };
}

/** Groups in order of first use; a row key is listed once per group. */
class GroupCollector {
  private readonly groups = new Map<string, ProcedureGroup & { seen: Set<string> }>();

  add(key: string, title: string, dedupKey: string, row: ProcedureRow): void {
    let group = this.groups.get(key);
    if (!group) {
      group = { key, title, rows: [], seen: new Set() };
      this.groups.set(key, group);
    }
    if (group.seen.has(dedupKey)) return;
    group.seen.add(dedupKey);
    group.rows.push(row);
  }

  result(): ProcedureGroup[] {
    return [...this.groups.values()].map(({ key, title, rows }) => ({ key, title, rows }));
  }
}

function addFixModeRows(collector: GroupCollector, kind: ProcedureKind, runwayKey: string, procedure: AirportProcedure, t: Translate): void {
  const id = procedure.procedure_identifier;
  if (kind === 'SID') {
    const valid = validTransitions(procedure);
    if (valid.length === 0) {
      const legs = legsOf(procedure);
      const group = lastWaypoint(legs) || 'N/A';
      const first = firstWaypoint(legs);
      const subtitle = first ? t('airports.procedure.departure', { value: first }) : undefined;
      collector.add(`sid-${group}`, group, id, makeRow({ kind, runwayKey, procedure, transition: null, rowKey: id, title: id, subtitle, legs }, t));
      return;
    }
    for (const transition of valid) {
      const name = cleanId(transition.transition_identifier);
      const row = makeRow(
        { kind, runwayKey, procedure, transition: name, rowKey: `${id}:${name}`, title: id, subtitle: transitionSubtitle(kind, name, t), legs: legsOf(transition) },
        t,
      );
      collector.add(`sid-${name}`, name, `${id}:${name}`, row);
    }
    return;
  }
  if (kind === 'STAR') {
    const transitions = transitionsOf(procedure);
    // A STAR without transitions is flown on its own legs.
    const entries: { name: string; legs: ProcedureLeg[] }[] = transitions.length
      ? transitions.map((tr) => ({ name: cleanId(tr.transition_identifier), legs: legsOf(tr) }))
      : [{ name: '', legs: legsOf(procedure) }];
    for (const { name, legs } of entries) {
      const group = firstWaypoint(legs) || 'N/A';
      const rowKey = name ? `${id}:${name}` : id;
      const row = makeRow({ kind, runwayKey, procedure, transition: name, rowKey, title: id, subtitle: transitionSubtitle(kind, name, t), legs }, t);
      collector.add(`star-${group}`, group, rowKey, row);
    }
    return;
  }
  const transition = defaultTransition(transitionsOf(procedure));
  const legs = transitionLegs(procedure, transition);
  const rowKey = transition ? `${id}:${transition}` : id;
  const title = procedureTitle(kind, id);
  const row = makeRow({ kind, runwayKey, procedure, transition, rowKey, title, subtitle: transitionSubtitle(kind, transition, t), legs }, t);
  collector.add(`app-${id}`, title, rowKey, row);
}

const PROCEDURE_MODE_PREFIX: Record<ProcedureKind, string> = { SID: 'sid-proc-', STAR: 'star-proc-', APP: 'app-proc-' };

function kindProcedures(set: RunwayProcedureSet | undefined, kind: ProcedureKind, runwayKey: string): AirportProcedure[] {
  const list = proceduresOfKind(set, kind);
  return kind === 'APP' ? list.filter((p) => approachMatchesRunway(p.procedure_identifier, runwayKey)) : list;
}

/** The procedure tab's groups for one runway and kind. */
export function buildProcedureGroups(
  set: RunwayProcedureSet | null | undefined,
  kind: ProcedureKind,
  runwayKey: string,
  t: Translate = defaultTranslate,
  mode: ProcedureGroupMode = 'fix',
): ProcedureGroup[] {
  if (!set) return [];
  const procedures = kindProcedures(set, kind, runwayKey);
  const leading: ProcedureGroup[] = [];
  const collector = new GroupCollector();
  const rest: AirportProcedure[] = [];
  for (const procedure of procedures) {
    const valid = validTransitions(procedure);
    if (mode !== 'procedure' || valid.length <= 1) {
      rest.push(procedure);
      continue;
    }
    const id = procedure.procedure_identifier;
    const title = procedureTitle(kind, id);
    const rows = valid.map((tr) => {
      const name = cleanId(tr.transition_identifier);
      const legs = kind === 'SID' ? legsOf(tr) : transitionLegs(procedure, name);
      return makeRow(
        { kind, runwayKey, procedure, transition: name, rowKey: `${id}:${name}`, title: transitionTitle(kind, name), subtitle: transitionSubtitle(kind, name, t), legs },
        t,
      );
    });
    leading.push({ key: `${PROCEDURE_MODE_PREFIX[kind]}${id}`, title, rows });
  }
  for (const procedure of rest) addFixModeRows(collector, kind, runwayKey, procedure, t);
  return [...leading, ...collector.result()];
}

/** One entry per procedure, in the order of the fix-mode groups (dispatch pickers). */
export function listProcedures(
  set: RunwayProcedureSet | null | undefined,
  kind: ProcedureKind,
  runwayKey: string,
  t: Translate = defaultTranslate,
): ProcedureListEntry[] {
  const seen = new Set<string>();
  const entries: ProcedureListEntry[] = [];
  for (const group of buildProcedureGroups(set, kind, runwayKey, t, 'fix')) {
    for (const row of group.rows) {
      if (seen.has(row.procedureIdentifier)) continue;
      seen.add(row.procedureIdentifier);
      entries.push({
        key: `${kind}:${runwayKey}:${row.procedureIdentifier}`,
        procedureIdentifier: row.procedureIdentifier,
        title: procedureTitle(kind, row.procedureIdentifier),
        subtitle: row.subtitle,
        groupKey: group.key,
        groupTitle: group.title,
      });
    }
  }
  return entries;
}

const TRANSITION_KEY_PREFIX: Record<ProcedureKind, string> = { SID: 'SID-TRANS:', STAR: 'STAR-TRANS:', APP: 'APP-TRANS:' };

export function listTransitions(
  set: RunwayProcedureSet | null | undefined,
  kind: ProcedureKind,
  runwayKey: string,
  procedureIdentifier: string,
): TransitionListEntry[] {
  const procedure = findProcedure(set ?? undefined, kind, procedureIdentifier);
  if (!procedure) return [];
  return validTransitions(procedure).map((tr) => {
    const name = cleanId(tr.transition_identifier);
    const legs = legsOf(tr);
    const first = firstWaypoint(legs);
    const last = lastWaypoint(legs);
    return {
      key: `${TRANSITION_KEY_PREFIX[kind]}${runwayKey}:${procedureIdentifier}:${name}`,
      transitionIdentifier: name,
      title: transitionTitle(kind, name),
      subtitle: first && last && first !== last ? `${first} → ${last}` : first || undefined,
      fullProcedureId: buildProcedureId(kind, runwayKey, procedureIdentifier, name),
    };
  });
}
