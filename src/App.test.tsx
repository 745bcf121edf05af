import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const SPLASH = '<div id="boot-splash"><p id="boot-splash-status">Loading application...</p></div>';

interface StartCase {
  name: string;
  stored: string | null;
  session: boolean;
  storageUsable: boolean;
  views: string[];
  mode: 'login' | 'app';
  storedAfter: string | null;
}

const cases: StartCase[] = [
  { name: 'same version, valid session', stored: '1.7.2', session: true, storageUsable: true, views: ['app-main'], mode: 'app', storedAfter: '1.7.2' },
  { name: 'same version, no session', stored: '1.7.2', session: false, storageUsable: true, views: ['login-view'], mode: 'login', storedAfter: '1.7.2' },
  { name: 'first start, no session', stored: null, session: false, storageUsable: true, views: ['boot-playback', 'login-view'], mode: 'login', storedAfter: '1.7.2' },
  { name: 'first start, valid session', stored: null, session: true, storageUsable: true, views: ['boot-playback', 'app-main'], mode: 'app', storedAfter: '1.7.2' },
  { name: 'older version, no session', stored: '1.6.3', session: false, storageUsable: true, views: ['boot-playback', 'login-view'], mode: 'login', storedAfter: '1.7.2' },
  { name: 'storage unusable, no session', stored: null, session: false, storageUsable: false, views: ['login-view'], mode: 'login', storedAfter: null },
];

describe('start-up paths', () => {
  // The first import transforms the whole page; on a busy machine that alone can outlast a test's
  // time limit. Done once here, each case's fresh import below reuses the transformed modules.
  beforeAll(async () => {
    await import('./App');
  }, 120_000);

  beforeEach(() => {
    vi.useFakeTimers();
    vi.resetModules();
    localStorage.clear();
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(null))));
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(((type: string) =>
      type === 'webgl2' ? ({ getExtension: () => null } as unknown as WebGL2RenderingContext) : null) as typeof HTMLCanvasElement.prototype.getContext);
  });
  afterEach(() => {
    cleanup();
    vi.doUnmock('./boot/sessionGate');
    vi.doUnmock('./services/map/mapInitializer');
    vi.unstubAllGlobals();
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it.each(cases)('$name', async ({ stored, session, storageUsable, views, mode, storedAfter }) => {
    if (stored !== null) localStorage.setItem('app:init:playback', stored);
    if (!storageUsable) {
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
        throw new DOMException('blocked', 'QuotaExceededError');
      });
    }
    // jsdom has no WebGL: the map host takes its no-map path without loading the map library
    vi.doMock('./services/map/mapInitializer', () => ({
      createEnrouteMap: () => {
        throw new Error('no WebGL');
      },
    }));
    vi.doMock('./boot/sessionGate', () => ({
      initSession: () => {},
      whenSessionReady: () => Promise.resolve(),
      hasValidSession: () => session,
      adoptSessionUser: () => {},
      clearSessionUser: () => {},
    }));
    const { default: App } = await import('./App');
    const { LocaleProvider } = await import('./i18n/LocaleProvider');
    const { useAppInitStore } = await import('./store/appInitStore');

    document.body.innerHTML = SPLASH;
    const statuses: string[] = [];
    const seen: string[] = [];
    const observer = new MutationObserver(() => {
      const text = document.getElementById('boot-splash-status')?.textContent;
      if (text && statuses.at(-1) !== text) statuses.push(text);
      document.querySelectorAll('[data-testid]').forEach((el) => {
        const id = el.getAttribute('data-testid')!;
        if (!seen.includes(id)) seen.push(id);
      });
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });

    render(
      <LocaleProvider>
        <App />
      </LocaleProvider>,
    );
    for (let i = 0; i < 40; i++) await act(() => vi.advanceTimersByTimeAsync(500));
    observer.disconnect();

    expect(seen).toEqual(views);
    expect(useAppInitStore.getState().renderMode).toBe(mode);
    expect(document.getElementById('boot-splash')).toBeNull();
    expect(localStorage.getItem('app:init:playback')).toBe(storedAfter);
    const playback = views.includes('boot-playback');
    expect(statuses).toEqual(
      playback
        ? ['Initializing workspace...', 'Ready', 'Installing software update...', 'Rebooting']
        : ['Initializing workspace...', 'Ready'],
    );
  });
});
