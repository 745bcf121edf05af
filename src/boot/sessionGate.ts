/**
 * The start-up path's view of the session: the map host and the sign-in gate
 * wait on it.
 */
import { tokenManager } from '../services/api/auth/tokenManager';
import { useUserStore } from '../store/userStore';

/** Starts the session bootstrap (reads tokens, schedules refresh). */
export function initSession(): void {
  tokenManager.init();
}

/** Resolves when the session bootstrap has ended, with or without a session. */
export function whenSessionReady(): Promise<void> {
  return tokenManager.whenSessionReady();
}

export function hasValidSession(): boolean {
  return tokenManager.hasValidSession();
}

/** Puts the signed-in pilot's id (from the access token) into the user store. */
export function adoptSessionUser(): void {
  useUserStore.getState().restoreUserIdFromAccessToken(tokenManager.getAccessToken());
}

/** Forgets the pilot's id in the user store. */
export function clearSessionUser(): void {
  useUserStore.getState().clearUserId();
}
