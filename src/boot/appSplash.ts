import { bootSplashRank } from './bootSplashMessages';

export const SPLASH_ID = 'boot-splash';
export const SPLASH_STATUS_ID = 'boot-splash-status';
export const SPLASH_DISMISSED_CLASS = 'boot-splash--dismissed';
/** Upper bound for the fade; the transition itself takes 0.52 s. */
export const SPLASH_FADE_FALLBACK_MS = 700;

/** Performance mark set when the splash leaves the page (read by the start-up timing script). */
export const SPLASH_REMOVED_MARK = 'ts-boot-splash-removed';

function removeSplash(splash: HTMLElement): void {
  splash.remove();
  performance.mark?.(SPLASH_REMOVED_MARK);
}

export interface DismissSplashOptions {
  instant?: boolean;
}

declare global {
  interface Window {
    setAppSplashText?: (text: string) => void;
    dismissAppSplash?: (options?: DismissSplashOptions) => Promise<void>;
  }
}

let shownText: string | null = null;
let highestRank = -1;
let pendingDismissal: Promise<void> | null = null;

function resetMemory(): void {
  shownText = null;
  highestRank = -1;
  pendingDismissal = null;
}

/**
 * Writes a status line into the splash. Known start-up texts never step back
 * behind the furthest one shown; any other text is always written.
 */
export function setAppSplashText(text: string): void {
  if (!text || text === shownText) return;
  const rank = bootSplashRank(text);
  if (rank >= 0) {
    if (rank < highestRank) return;
    highestRank = rank;
  }
  shownText = text;
  if (typeof document === 'undefined') return;
  const el = document.getElementById(SPLASH_STATUS_ID);
  if (el) el.textContent = text;
}

/** Removes the static splash; concurrent callers share one removal. */
export function dismissAppSplash(options: DismissSplashOptions = {}): Promise<void> {
  if (pendingDismissal) return pendingDismissal;
  const splash = typeof document === 'undefined' ? null : document.getElementById(SPLASH_ID);
  if (!splash) {
    resetMemory();
    return Promise.resolve();
  }
  if (options.instant) {
    removeSplash(splash);
    resetMemory();
    return Promise.resolve();
  }
  pendingDismissal = new Promise<void>((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      window.clearTimeout(timer);
      splash.removeEventListener('transitionend', onEnd);
      removeSplash(splash);
      resetMemory();
      resolve();
    };
    const onEnd = (event: Event) => {
      if (event.target === splash) finish();
    };
    const timer = window.setTimeout(finish, SPLASH_FADE_FALLBACK_MS);
    splash.addEventListener('transitionend', onEnd);
    splash.classList.add(SPLASH_DISMISSED_CLASS);
  });
  return pendingDismissal;
}

/** Makes both functions callable from any script through the page's global object. */
export function installAppSplashGlobals(): void {
  window.setAppSplashText = setAppSplashText;
  window.dismissAppSplash = dismissAppSplash;
}
