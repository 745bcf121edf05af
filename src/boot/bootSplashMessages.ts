/** Splash status texts in rank order; shown as written in every language. */
export const bootSplashMessages = {
  loadingApplication: 'Loading application...',
  initializingWorkspace: 'Initializing workspace...',
  loadingMap: 'Loading map...',
  ready: 'Ready',
  installingUpdate: 'Installing software update...',
  rebooting: 'Rebooting',
} as const;

export type BootSplashMessageKey = keyof typeof bootSplashMessages;

const ranked: readonly string[] = Object.values(bootSplashMessages);

/** The rank of a known status text, or -1 for any other text. */
export function bootSplashRank(text: string): number {
  return ranked.indexOf(text);
}
