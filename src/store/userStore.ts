import { create } from 'zustand';
import { readJwtPayload } from '../utils/auth/jwtPayload';

export interface UserState {
  /** The signed-in pilot's id; empty when unknown. */
  userId: string;
  getUserId: () => string;
  setUserId: (value: unknown) => void;
  clearUserId: () => void;
  /** Takes the id from the token's claims; keeps the current one when the token has none. */
  restoreUserIdFromAccessToken: (token: string | null | undefined) => string;
}

const USER_ID_CLAIMS = ['user_id', 'uid', 'sub', 'id'] as const;

export function normaliseUserId(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value).trim();
  return '';
}

export const useUserStore = create<UserState>()((set, get) => ({
  userId: '',
  getUserId: () => get().userId,
  setUserId: (value) => set({ userId: normaliseUserId(value) }),
  clearUserId: () => set({ userId: '' }),
  restoreUserIdFromAccessToken: (token) => {
    const payload = readJwtPayload(token);
    const claim = USER_ID_CLAIMS.find((name) => payload?.[name] !== undefined && payload[name] !== null);
    const userId = claim ? normaliseUserId(payload?.[claim]) : '';
    if (!userId) return get().userId;
    set({ userId });
    return userId;
  },
}));
