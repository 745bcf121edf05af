import type { OnlinePilotRecord } from '../../services/atc/types';

/** The pilot flying as the signed-in user: by network id first, then by the chosen callsign. */
export function resolveOwnshipPilot(
  pilots: readonly OnlinePilotRecord[],
  userId: string | null | undefined,
  ownCallsign: string | null | undefined,
): OnlinePilotRecord | null {
  const id = (userId ?? '').trim();
  if (id) {
    const byId = pilots.find((p) => p.cid !== undefined && p.cid !== null && String(p.cid).trim() === id);
    if (byId) return byId;
  }
  const callsign = (ownCallsign ?? '').trim();
  if (callsign) return pilots.find((p) => String(p.callsign ?? '').trim() === callsign) ?? null;
  return null;
}
