import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BlueScreenErrorBoundary } from './BlueScreenErrorBoundary';
import { buildCrashReport } from './crashReport';

afterEach(cleanup);

describe('crash report', () => {
  const now = new Date('2026-10-25T08:30:00.000Z');

  it('lists time, name, message, stack and component path', () => {
    const error = new TypeError('x is undefined');
    error.stack = 'TypeError: x is undefined\n    at Panel';
    expect(buildCrashReport({ error, componentStack: '\n    at Panel\n    at App', now })).toBe(
      [
        'Time: 2026-10-25T08:30:00.000Z',
        '',
        'Error Name: TypeError',
        'Error Message: x is undefined',
        '',
        '--- Stack Trace ---',
        'TypeError: x is undefined\n    at Panel',
        '',
        '--- Component Tree ---',
        '    at Panel\n    at App',
      ].join('\n'),
    );
  });

  it('leaves out what is unknown', () => {
    expect(buildCrashReport({ error: 'plain text', now })).toBe('Time: 2026-10-25T08:30:00.000Z\n\nError Name: string\nError Message: plain text');
  });
});

describe('crash screen boundary', () => {
  it('replaces only its own subtree', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    function Broken(): never {
      throw new Error('panel failed');
    }
    render(
      <>
        <BlueScreenErrorBoundary>
          <Broken />
        </BlueScreenErrorBoundary>
        <BlueScreenErrorBoundary>
          <p>other panel</p>
        </BlueScreenErrorBoundary>
      </>,
    );
    expect(screen.getByRole('alert').textContent).toContain('100% complete');
    expect(screen.getByRole('alert').textContent).toContain('Error Message: panel failed');
    expect(screen.getByText('other panel')).toBeTruthy();
    expect(log).toHaveBeenCalledWith('[BlueScreenErrorBoundary]', expect.any(Error));
  });
});
