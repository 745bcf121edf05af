import { create } from 'zustand';
import { readStorage, writeStorage } from '../utils/dom/safeStorage';

export type AppTheme = 'light' | 'dark';
export type ThemePreference = AppTheme | 'system';

export const THEME_STORAGE_KEY = 'app:theme:v1';
const DARK_QUERY = '(prefers-color-scheme: dark)';

export function normalizeThemePreference(value: string | null): ThemePreference {
  return value === 'light' || value === 'dark' || value === 'system' ? value : 'system';
}

function systemTheme(): AppTheme {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 'light';
  return window.matchMedia(DARK_QUERY).matches ? 'dark' : 'light';
}

export function resolveTheme(preference: ThemePreference): AppTheme {
  return preference === 'system' ? systemTheme() : preference;
}

/** Puts the theme on the root element, where the style rules look for it. */
export function applyThemeToDocument(theme: AppTheme): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  root.classList.toggle('dark', theme === 'dark');
  root.classList.toggle('light', theme === 'light');
  root.setAttribute('data-theme', theme);
}

export interface AppThemeState {
  preference: ThemePreference;
  theme: AppTheme;
  setTheme: (preference: ThemePreference) => void;
  toggleTheme: () => void;
}

function commit(preference: ThemePreference): Pick<AppThemeState, 'preference' | 'theme'> {
  const theme = resolveTheme(preference);
  applyThemeToDocument(theme);
  writeStorage(THEME_STORAGE_KEY, preference);
  return { preference, theme };
}

const initialPreference = normalizeThemePreference(readStorage(THEME_STORAGE_KEY));
const initialTheme = resolveTheme(initialPreference);
applyThemeToDocument(initialTheme);

export const useAppThemeStore = create<AppThemeState>()((set, get) => ({
  preference: initialPreference,
  theme: initialTheme,
  setTheme: (preference) => set(commit(normalizeThemePreference(preference))),
  toggleTheme: () => set(commit(get().theme === 'dark' ? 'light' : 'dark')),
}));

if (typeof window !== 'undefined' && typeof window.matchMedia === 'function') {
  window.matchMedia(DARK_QUERY).addEventListener('change', (event) => {
    if (useAppThemeStore.getState().preference !== 'system') return;
    const theme: AppTheme = event.matches ? 'dark' : 'light';
    applyThemeToDocument(theme);
    useAppThemeStore.setState({ theme });
  });
}
