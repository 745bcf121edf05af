/** Timings and pictures of the sign-in screen. */
export const loginScreenConfig = {
  backgrounds: ['/boot-splash/1.png', '/boot-splash/2.png', '/boot-splash/3.png', '/boot-splash/4.png', '/boot-splash/5.png'],
  backgroundIntervalMs: 5000,
  backgroundFadeMs: 1200,
  exitFadeMs: 600,
  logoSizePx: 144,
} as const;
