import '../../../../i18n';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OfflineNotice } from './OfflineNotice';

function setOnline(online: boolean) {
  vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
  window.dispatchEvent(new Event(online ? 'online' : 'offline'));
}

describe('offline notice', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it.each([
    [true, true, false],
    [false, true, false],
    [false, false, true],
  ])('browser online %s, backend answers %s → notice %s', async (online, reachable, shown) => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(online);
    const probe = vi.fn(() => Promise.resolve(reachable));
    render(<OfflineNotice probe={probe} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByRole('alert') !== null).toBe(shown);
    expect(probe).toHaveBeenCalledTimes(online ? 0 : 1);
  });

  it('follows the online and offline events and re-probes while offline', async () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(true);
    let reachable = false;
    render(<OfflineNotice probe={() => Promise.resolve(reachable)} />);
    await act(async () => setOnline(false));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert')).toBeTruthy();
    reachable = true;
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(screen.queryByRole('alert')).toBeNull();
    reachable = false;
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    expect(screen.getByRole('alert')).toBeTruthy();
    await act(async () => setOnline(true));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
