import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Listener = (e: { matches: boolean }) => void;

function fakeSystemScheme(dark: boolean) {
  const listeners: Listener[] = [];
  const mql = { matches: dark, addEventListener: (_: string, l: Listener) => listeners.push(l) };
  vi.stubGlobal('matchMedia', vi.fn(() => mql));
  return (nowDark: boolean) => {
    mql.matches = nowDark;
    listeners.forEach((l) => l({ matches: nowDark }));
  };
}

async function loadStore() {
  vi.resetModules();
  return (await import('./appThemeStore')).useAppThemeStore;
}

const root = document.documentElement;

describe('theme', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.unstubAllGlobals());

  it('follows a dark system until the pilot toggles', async () => {
    const setSystem = fakeSystemScheme(true);
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ preference: 'system', theme: 'dark' });
    expect(root.classList.contains('dark') && !root.classList.contains('light')).toBe(true);
    expect(root.dataset.theme).toBe('dark');

    setSystem(false);
    expect(store.getState().theme).toBe('light');
    expect(root.dataset.theme).toBe('light');

    store.getState().toggleTheme();
    expect(store.getState()).toMatchObject({ preference: 'dark', theme: 'dark' });
    expect(localStorage.getItem('app:theme:v1')).toBe('dark');
    setSystem(false);
    expect(root.dataset.theme).toBe('dark');
  });

  it.each([
    ['blue', true, 'system', 'dark'],
    ['light', true, 'light', 'light'],
    [null, false, 'system', 'light'],
  ])('stored %j on a %s-dark system → %s / %s', async (stored, dark, preference, theme) => {
    if (stored) localStorage.setItem('app:theme:v1', stored);
    fakeSystemScheme(dark);
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ preference, theme });
    expect(root.dataset.theme).toBe(theme);
  });
});
