import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { useAppInitStore } from '../../store/appInitStore';
import { useBootSplashStore } from '../../store/bootSplashStore';
import { PlaybackPage } from './PlaybackPage';

const splashInitial = useBootSplashStore.getState();

describe('boot playback', () => {
  let completePlayback: Mock<() => void>;

  beforeEach(() => {
    vi.useFakeTimers();
    completePlayback = vi.fn<() => void>();
    useAppInitStore.setState({ completePlayback });
    useBootSplashStore.setState({ ...splashInitial, dismissed: false }, true);
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const lines = (c: HTMLElement) => c.querySelectorAll('.ts-playback__line');
  const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  it('reports its mount and waits for the splash before playing', () => {
    const { container } = render(<PlaybackPage />);
    expect(useBootSplashStore.getState().playbackOverlayMounted).toBe(true);
    advance(5000);
    expect(lines(container)).toHaveLength(0);
  });

  it('reveals a line every 240 ms, settles each 500 ms later, then hands over to sign-in once', () => {
    const { container } = render(<PlaybackPage />);
    act(() => useBootSplashStore.setState({ dismissed: true }));
    advance(0);
    expect(lines(container)).toHaveLength(1);
    const status = (i: number) => (lines(container)[i].querySelector('.ts-playback__right') as HTMLElement).style.color;
    expect(status(0)).toBe('rgb(234, 179, 8)');
    expect(lines(container)[0].querySelector('.ts-playback__cursor')).not.toBeNull();

    advance(240);
    expect(lines(container)).toHaveLength(2);
    expect(lines(container)[0].querySelector('.ts-playback__cursor')).toBeNull();
    advance(260);
    expect(status(0)).toBe('rgb(34, 197, 94)');
    expect(status(1)).toBe('rgb(234, 179, 8)');

    advance(15 * 240 - 500);
    expect(lines(container)).toHaveLength(16);
    advance(1199);
    expect(container.firstElementChild!.classList.contains('ts-playback--fading')).toBe(false);
    advance(1);
    expect(container.firstElementChild!.classList.contains('ts-playback--fading')).toBe(true);
    fireEvent.transitionEnd(container.firstElementChild!);
    advance(500);
    expect(completePlayback).toHaveBeenCalledTimes(1);
  });
});
