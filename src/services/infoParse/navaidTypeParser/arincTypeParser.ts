/**
 * Human labels for the ARINC 424 codes the navigation database carries.
 * Codes are read as text, trimmed and upper-cased; class and type codes are
 * then cut or padded to their column width so that column rules line up.
 */

function code(value: unknown): string {
  if (value === null || value === undefined) return '';
  return String(value).trim().toUpperCase();
}

function columns(value: unknown, width: number): string {
  return code(value).slice(0, width).padEnd(width, ' ');
}

/**
 * VOR-family class, read by column: column 1 is "V" when there is a VOR,
 * column 2 the distance equipment (D DME, T/M TACAN, I ILS/DME, N/P MLS/DME,
 * blank none). Column 3 is only the coverage (T terminal, L low, H high), so a
 * "T" there says nothing about TACAN. A code without the VOR column may have
 * lost its leading blank, so its equipment letter comes first.
 */
export function vorClassLabel(navaidClass: unknown): string {
  const c = columns(navaidClass, 5);
  const hasVor = c[0] === 'V';
  const equipment = hasVor ? c[1] : c[0];
  switch (equipment) {
    case 'T':
    case 'M':
      return hasVor ? 'VORTAC' : 'TACAN';
    case 'D':
    case 'N':
    case 'P':
      return hasVor ? 'VOR/DME' : 'DME';
    case 'I':
      return hasVor ? 'VOR/DME' : 'ILS/DME';
    default:
      return hasVor ? 'VOR' : 'VOR/DME';
  }
}

const NDB_LABELS: Record<string, string> = {
  H: 'NDB (High Power)',
  M: 'NDB (Medium Power)',
  L: 'NDB (Low Power)',
  C: 'NDB (Locator)',
  B: 'L/MF Beacon',
};

export function ndbClassLabel(navaidClass: unknown): string {
  const c = columns(navaidClass, 5);
  if (NDB_LABELS[c[0]]) return NDB_LABELS[c[0]];
  for (const letter of ['C', 'H', 'M', 'L']) if (c.includes(letter)) return NDB_LABELS[letter];
  return 'NDB';
}

const WAYPOINT_LABELS: Record<string, string> = {
  W: 'RNAV Waypoint',
  R: 'Conventional Intersection',
  A: 'Terminal Waypoint',
  V: 'VFR Waypoint',
};

export function waypointTypeLabel(waypointType: unknown): string {
  const c = columns(waypointType, 3);
  if (WAYPOINT_LABELS[c[0]]) return WAYPOINT_LABELS[c[0]];
  for (const letter of ['W', 'R', 'V']) if (c.includes(letter)) return WAYPOINT_LABELS[letter];
  return 'Conventional Intersection';
}

export function routeTypeLabel(routeType: unknown): string {
  const c = code(routeType);
  if (c === 'R') return 'RNAV Route';
  if (c === 'O') return 'Oceanic Route';
  return 'Conventional Route';
}

export function flightLevelLabel(level: unknown): string {
  const c = code(level);
  if (c === 'H') return 'High Level';
  if (c === 'L') return 'Low Level';
  return 'Both High/Low';
}

export function directionRestrictionLabel(direction: unknown): string {
  const c = code(direction);
  if (c === 'F') return 'Forward Only';
  if (c === 'B') return 'Backward Only';
  return 'Both Directions';
}

export function surfaceLabel(surface: unknown): string {
  const c = code(surface);
  if (c === 'H') return 'Hard Surface';
  if (c === 'S') return 'Soft Surface';
  if (c === 'W') return 'Water Surface';
  return 'Unknown Surface';
}

export function airportCapabilityLabel(ifrCapability: unknown, surface: unknown): string {
  const ifr = code(ifrCapability);
  const s = code(surface);
  if (ifr === 'Y' && s === 'H') return 'IFR Airport';
  if (ifr === 'N' && s === 'H') return 'VFR Airport';
  if (s === 'S') return 'Soft Field Airport';
  if (s === 'W') return 'Water Aerodrome';
  return `${ifr === 'Y' ? 'IFR' : 'VFR'} · ${surfaceLabel(s)}`;
}
