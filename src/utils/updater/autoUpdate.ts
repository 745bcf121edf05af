import { createHostChannel, invokeHost, isDesktopHostApp } from '../host/hostBridge';

/** What `plugin:updater|check` answers when a newer release is published. */
export interface UpdateDescription {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/**
 * Checks for a newer release and, when there is one, has the host download,
 * verify and install it. The host ends itself once the installer runs, so a
 * successful install normally never returns here. Never throws: any failure
 * is logged and the application goes on.
 */
export async function checkAndInstallUpdate(): Promise<void> {
  try {
    const update = await invokeHost<UpdateDescription | null>('plugin:updater|check', {});
    if (!update) return;
    console.log(`[updater] found ${update.version}, downloading…`);
    // Progress is not shown: the channel only satisfies the command's signature.
    const progress = createHostChannel(() => {});
    try {
      await invokeHost('plugin:updater|download_and_install', { rid: update.rid, onEvent: progress });
    } finally {
      progress.close();
    }
    console.log(`[updater] ${update.version} installed, applies on next launch`);
  } catch (error) {
    console.warn('[updater] check/install skipped:', error);
  }
}

/** Starts the update check in the background; does nothing outside the desktop host. */
export function autoUpdate(): void {
  if (!isDesktopHostApp()) return;
  void checkAndInstallUpdate();
}
