import { describe, expect, it } from 'vitest';
import { approachMatchesRunway, formatApproachIdentifier } from './formatApproachIdentifier';

describe('formatApproachIdentifier', () => {
  it.each([
    ['I09L', 'ILS 09L'],
    ['R27-Y', 'RNAV Y 27'],
    ['I09LZ', 'ILS Z 09L'],
    ['X05', 'LDA 05'],
    [' i09l ', 'ILS 09L'],
    ['D36C', 'VOR/DME 36C'],
    ['H01R1', 'RNP 1 01R'],
    ['B18', 'LOC/BC 18'],
    ['', ''],
    ['Z05', 'Z05'],
    ['I37', 'I37'],
    ['I00', 'I00'],
    ['I09X', 'I09X'],
    ['ILS09', 'ILS09'],
    ['r27-', 'R27-'],
  ])('%j → %j', (input, expected) => {
    expect(formatApproachIdentifier(input)).toBe(expected);
  });
});

describe('approachMatchesRunway', () => {
  it.each([
    ['I27R', 'RW27L', false],
    ['I27L', 'RW27L', true],
    ['I27', 'RW27L', true],
    ['I27L', 'RWY27L', true],
    ['R27-Y', '27L', true],
    ['I09', 'RW27', false],
    ['I05', 'RW5', true],
    ['Z05', 'RW27', true],
    ['I27L', 'RW99', true],
    ['I27L', 'HELIPAD', true],
  ])('%s on %s → %s', (approach, runway, expected) => {
    expect(approachMatchesRunway(approach, runway)).toBe(expected);
  });
});
