import type { AirportProcedure, ProcedureLeg, ProcedureTransition, RunwayProcedureSet } from '../normalizeAirportProcedures';

/** A leg of procedure `procedure` at a named fix; enough for grouping and texts. */
export function leg(procedure: string, waypoint: string, transition = '', extra: Partial<ProcedureLeg> = {}): ProcedureLeg {
  return { procedure_identifier: procedure, transition_identifier: transition, waypoint_identifier: waypoint, path_termination: 'TF', ...extra };
}

export function transition(identifier: string, legs: ProcedureLeg[]): ProcedureTransition {
  return { transition_identifier: identifier, compiled_legs: legs };
}

export function procedure(identifier: string, legs: ProcedureLeg[], transitions?: ProcedureTransition[]): AirportProcedure {
  return transitions ? { procedure_identifier: identifier, compiled_legs: legs, transitions } : { procedure_identifier: identifier, compiled_legs: legs };
}

/** Legs of `procedure` through the given fixes, all of one transition. */
export function route(procedureId: string, fixes: string[], transitionId = ''): ProcedureLeg[] {
  return fixes.map((fix) => leg(procedureId, fix, transitionId));
}

/**
 * One runway as the backend sends it: a procedure's own legs are its runway
 * transition and common route; a transition's legs add its own.
 */
export function runwayFixture(): RunwayProcedureSet {
  const abcCommon = [...route('ABC1A', ['DER16L'], 'RW16L'), ...route('ABC1A', ['SA501', 'SA502'])];
  const defCommon = route('DEF1A', ['SA601', 'SA602']);
  return {
    runway_identifier: 'RW16L',
    runway_metadata: { threshold_elevation: 12, magnetic_declination: -6.5, true_bearing: 162.3 },
    threshold_coordinate: { lat: 31.2, lon: 121.8 },
    sids: [
      procedure('ABC1A', abcCommon, [transition('ABC', [...abcCommon, ...route('ABC1A', ['ABC'], 'ABC')]), transition('N/A', abcCommon)]),
      procedure('DEF1A', defCommon, [
        transition('DEF', [...defCommon, ...route('DEF1A', ['DEF'], 'DEF')]),
        transition('GHI', [...defCommon, ...route('DEF1A', ['GHI'], 'GHI')]),
      ]),
      procedure('JKL1A', route('JKL1A', ['SA701', 'JKL'])),
      procedure('JKL2A', route('JKL2A', ['SA801', 'SA802', 'JKL'])),
    ],
    stars: [
      procedure('MNO1A', route('MNO1A', ['SA901', 'FAF16']), [
        transition('MNO', [...route('MNO1A', ['MNO'], 'MNO'), ...route('MNO1A', ['SA901', 'FAF16'])]),
        transition('', route('MNO1A', ['SA901', 'FAF16'])),
      ]),
      procedure('PQR1A', route('PQR1A', ['PQR', 'SA911', 'FAF16'])),
    ],
    apps: [
      procedure('I16L', route('I16L', ['FI16L', 'RW16L']), [
        transition('', route('I16L', ['FI16L', 'RW16L'])),
        transition('ALPHA', [...route('I16L', ['ALPHA'], 'ALPHA'), ...route('I16L', ['FI16L', 'RW16L'])]),
      ]),
      procedure('I16R', route('I16R', ['FI16R', 'RW16R']), [transition('', route('I16R', ['FI16R', 'RW16R']))]),
      procedure('R16LY', route('R16LY', ['FF16L', 'RW16L']), [
        transition('ALPHA', [...route('R16LY', ['ALPHA'], 'ALPHA'), ...route('R16LY', ['FF16L', 'RW16L'])]),
        transition('BRAVO', [...route('R16LY', ['BRAVO'], 'BRAVO'), ...route('R16LY', ['FF16L', 'RW16L'])]),
      ]),
      procedure('VIS16', route('VIS16', ['VP16', 'RW16L'])),
    ],
  };
}
