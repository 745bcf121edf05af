import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { checkFeatures, runCompatibilityChecks, type CompatibilityResult } from './compatibilityChecks';
import { CompatibilityPage } from './CompatibilityPage';

vi.mock('../../boot/sessionGate', () => ({
  whenSessionReady: () => new Promise(() => {}),
  hasValidSession: () => false,
  adoptSessionUser: () => {},
  clearSessionUser: () => {},
}));

afterEach(() => {
  cleanup();
  window.history.replaceState(null, '', '/');
});

describe('sign-in gate', () => {
  it('waits for the session check behind a spinner', async () => {
    const { LoginPage } = await import('./LoginPage');
    render(<LoginPage />);
    expect(screen.getByRole('status')).toBeTruthy();
    expect(screen.queryByTestId('login-view')).toBeNull();
  });

  it('shows the sign-in view at once on a return from single sign-on', async () => {
    window.history.replaceState(null, '', '/?code=abc&state=xyz');
    const { LoginPage } = await import('./LoginPage');
    render(<LoginPage />);
    expect(screen.getByTestId('login-view')).toBeTruthy();
  });
});

const ok = (id: CompatibilityResult['id'], critical = true): CompatibilityResult => ({ id, ok: true, critical, labelKey: `compatibility.check.${id}` });

describe('compatibility checks', () => {
  it('turns a throwing check into a failed non-critical unknown result', async () => {
    const results = await runCompatibilityChecks([
      () => ok('browser'),
      () => {
        throw new Error('boom');
      },
      async () => Promise.reject(new Error('async boom')),
    ]);
    expect(results.map((r) => [r.id, r.ok, r.critical])).toEqual([
      ['browser', true, true],
      ['unknown', false, false],
      ['unknown', false, false],
    ]);
  });

  it('names every missing feature', () => {
    expect(checkFeatures({ Promise, fetch: undefined, Intl: undefined })).toMatchObject({
      ok: false,
      critical: true,
      detailValues: { missing: 'fetch, Intl' },
    });
  });

  it('blocks only on a critical failure and runs all checks again on retry', async () => {
    await act(() => i18n.changeLanguage('en-US'));
    let webglOk = false;
    const checks = [
      () => (webglOk ? ok('webgl2') : { ...ok('webgl2'), ok: false, detailKey: 'compatibility.detail.webgl2Unsupported' }),
      () => ({ ...ok('network', false), ok: false, critical: false }),
    ];
    render(<CompatibilityPage checks={checks} />);
    expect(await screen.findByText('Environment incompatible')).toBeTruthy();
    expect(screen.getByText(/does not support WebGL 2/)).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Run checks again' }));
    expect(await screen.findByText('Environment incompatible')).toBeTruthy();

    webglOk = true;
    fireEvent.click(screen.getByRole('button', { name: 'Run checks again' }));
    await act(async () => {});
    expect(screen.queryByText('Environment incompatible')).toBeNull();
  });
});
