import type { Page } from '@playwright/test';

/**
 * Waits until the live enroute map (exposed by the debug:enroute-map switch) has drawn everything it
 * asked for. With `atMostMs`, stops waiting after that long: for checks that wait on their own
 * (a layer's visibility, rendered features polled) on a software-rendered map that a busy machine
 * keeps from settling.
 */
export async function waitForMapIdle(page: Page, options: { atMostMs?: number } = {}) {
  await page.evaluate(
    (atMostMs) =>
      new Promise<void>((resolve) => {
        type LiveMap = { loaded(): boolean; once(event: string, f: () => void): void; triggerRepaint(): void };
        const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
        // 'idle' does not fire again for a map that is already idle
        if (map.loaded()) resolve();
        else map.once('idle', () => resolve());
        if (atMostMs !== undefined) setTimeout(resolve, atMostMs);
        map.triggerRepaint();
      }),
    options.atMostMs,
  );
}
