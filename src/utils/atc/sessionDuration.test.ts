import { expect, it } from 'vitest';
import { formatSessionDuration } from './sessionDuration';

const now = Date.parse('2026-12-16T06:00:00Z');
it.each([
  ['2026-12-16T03:55:00Z', '2h5m'],
  ['2026-12-16T05:15:30Z', '44m'],
  ['2026-12-16T07:00:00Z', '0m'],
  ['not a time', '--'],
  [undefined, '--'],
])('logged on at %s shows %s', (logon, text) => expect(formatSessionDuration(logon, now)).toBe(text));
