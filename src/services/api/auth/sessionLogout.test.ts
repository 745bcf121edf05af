import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAirportPanelStore } from '../../../store/airportPanelStore';
import { useAppInitStore } from '../../../store/appInitStore';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { useAtcStore } from '../../../store/atcStore';
import { usePersonalPanelStore } from '../../../store/personalPanelStore';
import { distinctPrimaryPanelStores } from '../../../store/primaryPanelStoreRegistry';
import { useSearchPanelStore } from '../../../store/searchPanelStore';
import { useUserStore } from '../../../store/userStore';
import { fakeJwt } from '../testing/fakeTransport';
import { registerSessionReset, sessionLogout } from './sessionLogout';
import { TOKEN_STORAGE_KEYS, tokenManager } from './tokenManager';

const unregister: Array<() => void> = [];
afterEach(() => unregister.splice(0).forEach((undo) => undo()));

describe('sign-out reset', () => {
  it('forgets the session, runs every registered reset and returns to the sign-in screen', () => {
    tokenManager.setTokens(fakeJwt({ exp: Math.floor(Date.now() / 1000) + 3600, sub: 'p1' }), 'r1', 3600);
    useAppInitStore.getState().setRenderMode('app');
    const order: string[] = [];
    unregister.push(registerSessionReset('dispatch', () => order.push('dispatch')));
    unregister.push(registerSessionReset('charts', () => order.push('charts')));

    sessionLogout();

    expect(order).toEqual(['dispatch', 'charts']);
    expect(tokenManager.getAccessToken()).toBeNull();
    expect(useUserStore.getState().userId).toBe('');
    for (const key of Object.values(TOKEN_STORAGE_KEYS)) expect(localStorage.getItem(key)).toBeNull();
    expect(useAppInitStore.getState().renderMode).toBe('login');
  });

  it('keeps going when one reset throws', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const later = vi.fn();
    unregister.push(registerSessionReset('broken', () => {
      throw new Error('boom');
    }));
    unregister.push(registerSessionReset('weather', later));
    useAppInitStore.getState().setRenderMode('app');
    sessionLogout();
    expect(later).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith('[sessionLogout] reset of broken failed:', expect.any(Error));
    expect(useAppInitStore.getState().renderMode).toBe('login');
  });

  it('replaces a reset registered again under the same name and forgets an unregistered one', () => {
    const first = vi.fn();
    const second = vi.fn();
    const undoFirst = registerSessionReset('traffic', first);
    unregister.push(registerSessionReset('traffic', second));
    undoFirst();
    sessionLogout();
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('empties the per-user state of the real stores and keeps the pilot\'s map preferences', () => {
    const map = useEnrouteMapStore.getState();
    map.setPilots([{ callsign: 'CES123' }]);
    map.setOwnshipCallsign('CES123');
    map.setLiquidGlassStrength('strong');
    useAtcStore.getState().setControllers([{ callsign: 'ZSHA_CTR' }]);
    useAtcStore.getState().setSelectedSectorId('ZSHA_CTR');
    useSearchPanelStore.getState().setQuery('ZSPD');
    useAirportPanelStore.getState().setHistory([{ historyId: 1 } as never]);
    for (const store of distinctPrimaryPanelStores) store.getState().setDesktopOpen(true);
    usePersonalPanelStore.getState().setActiveSection('airac');

    sessionLogout();

    expect(useEnrouteMapStore.getState()).toMatchObject({ pilots: [], ownshipCallsign: null, liquidGlassStrength: 'strong' });
    expect(useAtcStore.getState()).toMatchObject({ controllers: [], sectors: [], selectedSectorId: null });
    expect(useSearchPanelStore.getState().query).toBe('');
    expect(useAirportPanelStore.getState().history).toEqual([]);
    for (const store of distinctPrimaryPanelStores) expect(store.getState().desktopOpen).toBe(false);
    expect(usePersonalPanelStore.getState().activeSection).toBe('settings');
  });
});
