import type { Page } from '@playwright/test';

/** Waits until the live enroute map (exposed by the debug:enroute-map switch) has drawn everything it asked for. */
export async function waitForMapIdle(page: Page) {
  await page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        type LiveMap = { loaded(): boolean; once(event: string, f: () => void): void; triggerRepaint(): void };
        const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
        // 'idle' does not fire again for a map that is already idle
        if (map.loaded()) resolve();
        else map.once('idle', () => resolve());
        map.triggerRepaint();
      }),
  );
}
