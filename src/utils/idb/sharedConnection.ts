import { openDB, type DBSchema, type IDBPDatabase } from 'idb';

/**
 * One shared connection to a page database per IndexedDB factory (tests swap
 * the factory); forgotten when it fails, closes or must make way for an
 * upgrade in another window, so the next call opens it again.
 */
export function sharedConnection<Schema extends DBSchema>(
  name: string,
  version: number,
  upgrade: (db: IDBPDatabase<Schema>) => void,
): { open: () => Promise<IDBPDatabase<Schema>>; forget: () => void } {
  let pending: { factory: IDBFactory; db: Promise<IDBPDatabase<Schema>> } | null = null;
  const open = () => {
    const factory = globalThis.indexedDB;
    if (!factory) return Promise.reject(new Error('IndexedDB is not available'));
    if (pending && pending.factory === factory) return pending.db;
    const entry = {
      factory,
      db: openDB<Schema>(name, version, {
        upgrade: (db) => upgrade(db),
        blocking(_current, _next, event) {
          (event.target as IDBDatabase).close();
          if (pending === entry) pending = null;
        },
        terminated() {
          if (pending === entry) pending = null;
        },
      }),
    };
    pending = entry;
    entry.db.catch(() => {
      if (pending === entry) pending = null;
    });
    return entry.db;
  };
  return {
    open,
    forget: () => {
      pending = null;
    },
  };
}
