/** One request in flight per key: callers asking for a key while it loads share its promise. */
export interface SharedInFlight<V> {
  run(key: string, start: () => Promise<V>): Promise<V>;
  clear(): void;
}

export function sharedInFlight<V>(): SharedInFlight<V> {
  const running = new Map<string, Promise<V>>();
  return {
    run(key, start) {
      const existing = running.get(key);
      if (existing) return existing;
      const promise = start().finally(() => {
        if (running.get(key) === promise) running.delete(key);
      });
      running.set(key, promise);
      return promise;
    },
    clear: () => running.clear(),
  };
}
