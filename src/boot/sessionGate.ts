/**
 * The start-up path's view of the session: the map host and the sign-in gate
 * wait on it. The session holder is not part of the page yet, so there is
 * never a stored session: the bootstrap ends at once with no valid session
 * and every start goes through sign-in.
 */

/** Starts the session bootstrap (reads tokens, schedules refresh). */
export function initSession(): void {
  // no session holder yet: nothing to read
}

/** Resolves when the session bootstrap has ended, with or without a session. */
export function whenSessionReady(): Promise<void> {
  return Promise.resolve();
}

export function hasValidSession(): boolean {
  return false;
}

/** Puts the signed-in pilot's id (from the access token) into the user store. */
export function adoptSessionUser(): void {
  // no user store yet
}

/** Forgets the pilot's id in the user store. */
export function clearSessionUser(): void {
  // no user store yet
}
