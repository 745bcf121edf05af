import { create } from 'zustand';
import { i18n } from '../i18n';
import { isApiSuccess } from '../utils/auth/isApiSuccess';
import { getInfoAirac, type AiracCycle } from '../services/api/services/info';

export interface AiracCacheState {
  airacs: AiracCycle[];
  current: AiracCycle | null;
  loading: boolean;
  error: string | null;
  fetched: boolean;
  fetchAiracs: () => Promise<void>;
}

export const useAiracCacheStore = create<AiracCacheState>()((set, get) => ({
  airacs: [],
  current: null,
  loading: false,
  error: null,
  fetched: false,
  fetchAiracs: async () => {
    if (get().loading || get().fetched) return;
    set({ loading: true, error: null });
    try {
      const reply = await getInfoAirac();
      if (!isApiSuccess(reply)) throw new Error(reply.message || i18n.t('errors.loadAiracFailed'));
      const list = reply.data?.airacs;
      const airacs = Array.isArray(list) ? list : [];
      const current = airacs.find((a) => a.is_current_db_effective === true || a.is_current_db_effective === 1) ?? null;
      set({ airacs, current, loading: false, error: null, fetched: true });
    } catch (error) {
      set({ loading: false, error: error instanceof Error ? error.message : i18n.t('errors.loadAiracFailed') });
    }
  },
}));
