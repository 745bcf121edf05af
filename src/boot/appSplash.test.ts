import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dismissAppSplash, setAppSplashText } from './appSplash';

function mountSplash() {
  document.body.innerHTML = '<div id="boot-splash"><p id="boot-splash-status">Loading application...</p></div>';
  return document.getElementById('boot-splash')!;
}
const status = () => document.getElementById('boot-splash-status')?.textContent;

describe('splash status text', () => {
  beforeEach(() => mountSplash());
  afterEach(async () => {
    await dismissAppSplash({ instant: true });
  });

  it('never steps back behind the furthest known text, but always shows unknown texts', () => {
    setAppSplashText('Initializing workspace...');
    setAppSplashText('Ready');
    expect(status()).toBe('Ready');
    setAppSplashText('Loading map...');
    expect(status()).toBe('Ready');
    setAppSplashText('Fetching charts');
    expect(status()).toBe('Fetching charts');
    setAppSplashText('Initializing workspace...');
    expect(status()).toBe('Fetching charts');
    setAppSplashText('Ready');
    expect(status()).toBe('Ready');
    setAppSplashText('');
    expect(status()).toBe('Ready');
    setAppSplashText('Rebooting');
    expect(status()).toBe('Rebooting');
  });

  it('forgets the furthest text once the splash is removed', async () => {
    setAppSplashText('Rebooting');
    await dismissAppSplash({ instant: true });
    mountSplash();
    setAppSplashText('Loading map...');
    expect(status()).toBe('Loading map...');
  });
});

describe('splash dismissal', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shares one removal between two dismissals and falls back to 700 ms without a transition end', async () => {
    const splash = mountSplash();
    const first = dismissAppSplash();
    const second = dismissAppSplash({ instant: true });
    expect(second).toBe(first);
    expect(splash.classList.contains('boot-splash--dismissed')).toBe(true);
    vi.advanceTimersByTime(699);
    expect(document.getElementById('boot-splash')).not.toBeNull();
    vi.advanceTimersByTime(1);
    await first;
    expect(document.getElementById('boot-splash')).toBeNull();
  });

  it('removes the splash at the end of its own fade, not of a child transition', async () => {
    const splash = mountSplash();
    const done = dismissAppSplash();
    document.getElementById('boot-splash-status')!.dispatchEvent(new Event('transitionend', { bubbles: true }));
    expect(document.getElementById('boot-splash')).not.toBeNull();
    splash.dispatchEvent(new Event('transitionend'));
    await done;
    expect(document.getElementById('boot-splash')).toBeNull();
    // a new dismissal after removal starts afresh and resolves at once
    await expect(dismissAppSplash()).resolves.toBeUndefined();
  });

  it('removes at once when asked for an instant dismissal', async () => {
    mountSplash();
    await dismissAppSplash({ instant: true });
    expect(document.getElementById('boot-splash')).toBeNull();
  });
});
