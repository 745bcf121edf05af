import { appInitPlaybackConfig } from '../configs/app/appInitPlaybackConfig';
import { appVersionConfig } from '../configs/app/appVersionConfig';
import { isStorageUsable, readStorage } from '../utils/dom/safeStorage';

/** The boot playback runs once per new version, and never where storage is unusable. */
export function isBootPlaybackDue(): boolean {
  return isStorageUsable() && readStorage(appInitPlaybackConfig.storageKey) !== appVersionConfig.version;
}
