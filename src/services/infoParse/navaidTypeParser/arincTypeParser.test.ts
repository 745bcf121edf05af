import { describe, expect, it } from 'vitest';
import {
  airportCapabilityLabel,
  directionRestrictionLabel,
  flightLevelLabel,
  ndbClassLabel,
  routeTypeLabel,
  surfaceLabel,
  vorClassLabel,
  waypointTypeLabel,
} from './arincTypeParser';

describe('ARINC code labels', () => {
  it.each([
    ['VOR class', vorClassLabel, 'VDHW', 'VOR/DME'],
    ['VOR class', vorClassLabel, 'VDT', 'VOR/DME'],
    ['VOR class', vorClassLabel, 'VTHW', 'VORTAC'],
    ['VOR class', vorClassLabel, 'VMH', 'VORTAC'],
    ['VOR class', vorClassLabel, 'V T', 'VOR'],
    ['VOR class', vorClassLabel, ' V T ', 'VOR'],
    ['VOR class', vorClassLabel, 'V H', 'VOR'],
    ['VOR class', vorClassLabel, 'vuhw', 'VOR'],
    ['VOR class', vorClassLabel, ' DHW', 'DME'],
    ['VOR class', vorClassLabel, ' TH', 'TACAN'],
    ['VOR class', vorClassLabel, ' ITD', 'ILS/DME'],
    ['VOR class', vorClassLabel, 'T', 'TACAN'],
    ['VOR class', vorClassLabel, 'XXXXXD', 'VOR/DME'],
    ['VOR class', vorClassLabel, '', 'VOR/DME'],
    ['VOR class', vorClassLabel, null, 'VOR/DME'],
    ['NDB class', ndbClassLabel, 'HW', 'NDB (High Power)'],
    ['NDB class', ndbClassLabel, 'B', 'L/MF Beacon'],
    ['NDB class', ndbClassLabel, 'XMC', 'NDB (Locator)'],
    ['NDB class', ndbClassLabel, 'XL', 'NDB (Low Power)'],
    ['NDB class', ndbClassLabel, '', 'NDB'],
    ['waypoint type', waypointTypeLabel, 'A', 'Terminal Waypoint'],
    ['waypoint type', waypointTypeLabel, 'CV', 'VFR Waypoint'],
    ['waypoint type', waypointTypeLabel, 'C  W', 'Conventional Intersection'],
    ['waypoint type', waypointTypeLabel, '', 'Conventional Intersection'],
    ['route type', routeTypeLabel, 'r', 'RNAV Route'],
    ['route type', routeTypeLabel, 'O', 'Oceanic Route'],
    ['route type', routeTypeLabel, 'J', 'Conventional Route'],
    ['level', flightLevelLabel, 'H', 'High Level'],
    ['level', flightLevelLabel, 'B', 'Both High/Low'],
    ['direction', directionRestrictionLabel, 'F', 'Forward Only'],
    ['direction', directionRestrictionLabel, ' ', 'Both Directions'],
    ['surface', surfaceLabel, 'W', 'Water Surface'],
    ['surface', surfaceLabel, 'X', 'Unknown Surface'],
  ] as const)('%s %j → %s', (_kind, label, input, expected) => {
    expect(label(input)).toBe(expected);
  });

  it.each([
    ['Y', 'H', 'IFR Airport'],
    ['N', 'H', 'VFR Airport'],
    ['Y', '', 'IFR · Unknown Surface'],
    ['N', 'S', 'Soft Field Airport'],
    ['Y', 'W', 'Water Aerodrome'],
    [undefined, undefined, 'VFR · Unknown Surface'],
  ])('airport capability (%j, %j) → %s', (ifr, surface, expected) => {
    expect(airportCapabilityLabel(ifr, surface)).toBe(expected);
  });
});
