/**
 * A generation counter for asynchronous caches: read `current` before a load
 * starts and keep the result only if `isCurrent` still holds when it ends.
 * Sign-out calls `invalidate`, so replies for the previous user are dropped.
 */
export interface EpochCache {
  current(): number;
  invalidate(): number;
  isCurrent(epoch: number): boolean;
}

export function createEpochCache(): EpochCache {
  let epoch = 0;
  return {
    current: () => epoch,
    invalidate: () => ++epoch,
    isCurrent: (candidate) => candidate === epoch,
  };
}
