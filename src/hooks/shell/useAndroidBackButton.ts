import { useEffect, useRef } from 'react';
import { createHostChannel, invokeHost, isDesktopHostApp } from '../../utils/host/hostBridge';
import { isAndroidUserAgent } from './androidBack';

const BACK_EVENT = 'back-button';

async function registerBackListener(handler: unknown): Promise<void> {
  const args = { event: BACK_EVENT, handler };
  try {
    await invokeHost('plugin:app|register_listener', args);
  } catch {
    await invokeHost('plugin:app|registerListener', args);
  }
}

/**
 * Calls `onBack` on each system back gesture while `enabled`, inside the
 * desktop host on Android only; elsewhere it does nothing.
 */
export function useAndroidBackButton(onBack: () => void, enabled: boolean): void {
  const handlerRef = useRef(onBack);
  handlerRef.current = onBack;

  useEffect(() => {
    if (!enabled || !isDesktopHostApp() || !isAndroidUserAgent(navigator.userAgent)) return;
    const channel = createHostChannel(() => handlerRef.current());
    let registered = false;
    let disposed = false;
    registerBackListener(channel)
      .then(() => {
        registered = true;
        if (disposed) void invokeHost('plugin:app|remove_listener', { event: BACK_EVENT, channelId: channel.id }).catch(() => {});
      })
      .catch((error: unknown) => console.warn('[androidBack] back-button listener refused', error));
    return () => {
      disposed = true;
      channel.close();
      if (registered) {
        void invokeHost('plugin:app|remove_listener', { event: BACK_EVENT, channelId: channel.id }).catch(() => {});
      }
    };
  }, [enabled]);
}
