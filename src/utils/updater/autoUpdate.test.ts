import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import type { HostBridge } from '../host/hostBridge';
import { autoUpdate, checkAndInstallUpdate } from './autoUpdate';

const update = { rid: 7, currentVersion: '1.7.2', version: '1.7.3', date: '2026-12-15T08:00:00Z', body: 'Notes', rawJson: {} };

function installBridge(answers: Record<string, () => Promise<unknown>>) {
  const closed: number[] = [];
  const bridge: HostBridge = {
    invoke: vi.fn((command: string) => (answers[command] ?? (() => Promise.reject(new Error(`unexpected ${command}`))))()),
    channel: vi.fn(() => ({ id: 3, close: () => closed.push(3) })),
  };
  window.__VIREO_HOST__ = bridge;
  return { bridge, closed };
}

describe('autoUpdate', () => {
  let log: MockInstance<Console['log']>;
  let warn: MockInstance<Console['warn']>;
  beforeEach(() => {
    log = vi.spyOn(console, 'log').mockImplementation(() => {});
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    delete window.__VIREO_HOST__;
    vi.restoreAllMocks();
  });

  it('makes no request in a browser', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    autoUpdate();
    await Promise.resolve();
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(log).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it('does not wait for the check and stops silently when there is no update', async () => {
    let answer!: (value: null) => void;
    const { bridge } = installBridge({ 'plugin:updater|check': () => new Promise((resolve) => (answer = resolve)) });
    autoUpdate();
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:updater|check', {});
    answer(null);
    await vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledTimes(1));
    await Promise.resolve();
    expect(log).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it('downloads and installs a found update with the exact log texts', async () => {
    const { bridge, closed } = installBridge({
      'plugin:updater|check': () => Promise.resolve(update),
      'plugin:updater|download_and_install': () => Promise.resolve(null),
    });
    await checkAndInstallUpdate();
    expect(bridge.invoke).toHaveBeenLastCalledWith('plugin:updater|download_and_install', {
      rid: 7,
      onEvent: expect.objectContaining({ id: 3 }),
    });
    expect(log.mock.calls).toEqual([['[updater] found 1.7.3, downloading…'], ['[updater] 1.7.3 installed, applies on next launch']]);
    expect(closed).toEqual([3]);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['the check fails', { 'plugin:updater|check': () => Promise.reject(new Error('offline')) }, 'offline'],
    [
      'the signature does not verify',
      {
        'plugin:updater|check': () => Promise.resolve(update),
        'plugin:updater|download_and_install': () => Promise.reject('the signature does not match the downloaded installer'),
      },
      'the signature does not match the downloaded installer',
    ],
  ])('logs a warning and goes on when %s', async (_name, answers, reason) => {
    const { closed } = installBridge(answers);
    await expect(checkAndInstallUpdate()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0][0]).toBe('[updater] check/install skipped:');
    expect(String(warn.mock.calls[0][1])).toContain(reason);
    expect(log.mock.calls.some((c) => String(c[0]).includes('installed'))).toBe(false);
    expect(closed.length).toBe('plugin:updater|download_and_install' in answers ? 1 : 0);
  });
});
