import { randomId } from '../../../utils/auth/randomId';
import { readStorage, removeStorage, writeStorage } from '../../../utils/dom/safeStorage';

/** Runs `task` while no other window of this origin runs a task under the same lock. */
export type CrossWindowLock = <T>(task: () => Promise<T>) => Promise<T>;

/** The part of the Web Locks API the lock uses. */
export interface LockManagerLike {
  request<T>(name: string, callback: () => Promise<T>): Promise<T>;
}

export interface StorageLockDeps {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
  /** Calls `listener` with the key of every change another window makes; returns the unsubscribe. */
  subscribe(listener: (key: string | null) => void): () => void;
}

/** How long a window may hold the storage lock before others take it over (a closed window never releases it). */
export const STORAGE_LOCK_LEASE_MS = 10_000;
/**
 * Windows see each other's storage writes after a short delay. A window that
 * wrote its claim on the storage lock reads it back only after this long, so
 * that of two windows claiming at once only the later writer goes ahead; and
 * a window keeps a Web Lock this long after its task, so that the next holder
 * already sees what the task stored.
 */
export const STORAGE_LOCK_SETTLE_MS = 100;

const settle = () => new Promise((resolve) => setTimeout(resolve, STORAGE_LOCK_SETTLE_MS));

interface LockRecord {
  owner: string;
  until: number;
}

function parseRecord(text: string | null): LockRecord | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as Partial<LockRecord>;
    return typeof value.owner === 'string' && typeof value.until === 'number' ? { owner: value.owner, until: value.until } : null;
  } catch {
    return null;
  }
}

/**
 * A lock kept in local storage, for browsers without Web Locks: a record
 * naming its owner and lease end. A window that finds the lock taken waits
 * for another window's change to it (the storage event), or for the lease to
 * run out. A claim counts once it is still there after the settle delay.
 * Should two windows still both get through, the service answers the
 * repeated refresh with the same pair.
 */
export function createStorageLock(key: string, deps: StorageLockDeps): CrossWindowLock {
  const owner = randomId(16);
  const waitForChange = (ms: number) =>
    new Promise<void>((resolve) => {
      const done = () => {
        clearTimeout(timer);
        unsubscribe();
        resolve();
      };
      const timer = setTimeout(done, Math.max(0, ms));
      const unsubscribe = deps.subscribe((changed) => {
        if (changed === key || changed === null) done();
      });
    });

  return async <T>(task: () => Promise<T>): Promise<T> => {
    for (;;) {
      const held = parseRecord(deps.read(key));
      const now = Date.now();
      if (!held || held.until <= now || held.owner === owner) {
        deps.write(key, JSON.stringify({ owner, until: now + STORAGE_LOCK_LEASE_MS }));
        await settle();
        const after = parseRecord(deps.read(key));
        // Nothing stored means storage cannot hold the lock: run unguarded rather than never.
        if (!after || after.owner === owner) break;
        continue;
      }
      await waitForChange(held.until - now);
    }
    try {
      return await task();
    } finally {
      if (parseRecord(deps.read(key))?.owner === owner) deps.remove(key);
    }
  };
}

/**
 * The Web Locks API grants the lock to the next window at once, while the
 * storage writes of the task reach that window a little later: the task's
 * result is handed out immediately, the lock is kept until the writes settled.
 */
export function createWebLock(name: string, locks: LockManagerLike): CrossWindowLock {
  return <T>(task: () => Promise<T>) =>
    new Promise<T>((resolve, reject) => {
      locks
        .request(name, async () => {
          try {
            resolve(await task());
          } catch (error) {
            reject(error);
          }
          await settle();
        })
        .catch(reject);
    });
}

const browserStorageDeps: StorageLockDeps = {
  read: readStorage,
  write: writeStorage,
  remove: removeStorage,
  subscribe: (listener) => {
    if (typeof window === 'undefined') return () => undefined;
    const onStorage = (event: StorageEvent) => listener(event.key);
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  },
};

/** The Web Locks API where the page has it, else the storage lock. */
export function createCrossWindowLock(name: string): CrossWindowLock {
  const locks = typeof navigator !== 'undefined' ? (navigator as { locks?: LockManagerLike }).locks : undefined;
  return locks ? createWebLock(name, locks) : createStorageLock(name, browserStorageDeps);
}
