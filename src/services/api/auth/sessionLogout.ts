import { useAppInitStore } from '../../../store/appInitStore';
import { resetRejectedTokenMemory, setSessionExpiredHandler } from '../core/http';
import { tokenManager } from './tokenManager';

/**
 * Per-user state that must not outlive the pilot's session. Each store or
 * cache registers its reset once, when it is created; the sign-out reset
 * runs them all.
 */
type PerUserReset = () => void;

const resets = new Map<string, PerUserReset>();

/** Registers (or replaces) the reset of one per-user store under a stable name. */
export function registerSessionReset(name: string, reset: PerUserReset): () => void {
  resets.set(name, reset);
  return () => {
    if (resets.get(name) === reset) resets.delete(name);
  };
}

export function registeredSessionResets(): string[] {
  return [...resets.keys()];
}

/**
 * Ends the pilot's session on this page without talking to the server:
 * forgets the tokens, empties every per-user store and shows the sign-in
 * screen. One failing reset does not stop the others.
 */
export function sessionLogout(): void {
  tokenManager.clear();
  resetRejectedTokenMemory();
  for (const [name, reset] of resets) {
    try {
      reset();
    } catch (error) {
      console.error(`[sessionLogout] reset of ${name} failed:`, error);
    }
  }
  useAppInitStore.getState().setRenderMode('login');
}

/** Start-up: a session the server rejects, or one that can no longer be renewed, signs the pilot out. */
export function installSessionExpiredHandler(): void {
  setSessionExpiredHandler(sessionLogout);
  tokenManager.setSessionEndedHandler(sessionLogout);
}
