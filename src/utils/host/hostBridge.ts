/**
 * The desktop host's command bridge, as the page sees it. The host injects
 * `window.__VIREO_HOST__` into every page of the app's origin before the
 * page's own scripts run; in a browser it is absent.
 */

export interface HostChannel {
  /** Identifier the host uses to address this channel. */
  readonly id: number;
  /** Stops delivery and forgets the handler. */
  close(): void;
}

export interface HostBridge {
  /** Calls a host command with one JSON object of arguments; resolves to its JSON result. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Creates a callback channel for streaming results; pass it as an argument value. */
  channel(onMessage: (message: unknown) => void): HostChannel;
}

declare global {
  interface Window {
    __VIREO_HOST__?: HostBridge;
  }
}

function bridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__VIREO_HOST__;
}

/** Whether the page runs inside the desktop host (the bridge is present). */
export function isDesktopHostApp(): boolean {
  return bridge() !== undefined;
}

/** Calls a host command; rejects outside the desktop host. */
export function invokeHost<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = bridge();
  if (!host) return Promise.reject(new Error(`host command ${command} is not available outside the desktop host`));
  return host.invoke(command, args) as Promise<T>;
}

/** Creates a host callback channel; throws outside the desktop host. */
export function createHostChannel(onMessage: (message: unknown) => void): HostChannel {
  const host = bridge();
  if (!host) throw new Error('host channels are not available outside the desktop host');
  return host.channel(onMessage);
}
