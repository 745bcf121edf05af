import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';

/** A pilot of the online network, as the traffic feed reports it. */
export interface OnlinePilotRecord {
  callsign?: string;
  cid?: string | number;
  name?: string;
  latitude?: number;
  longitude?: number;
  /** Feet. */
  altitude?: number;
  /** Knots. */
  groundspeed?: number;
  heading?: number;
  transponder?: string;
  logon_time?: string;
  flight_plan?: {
    departure?: string;
    arrival?: string;
    alternate?: string;
    aircraft?: string;
    altitude?: string | number;
    route?: string;
  } | null;
  [field: string]: unknown;
}

/** A controller of the online network. */
export interface OnlineControllerRecord {
  callsign?: string;
  cid?: string | number;
  name?: string;
  facility?: number;
  frequency?: string;
  rating?: number;
  /** Nautical miles. */
  visual_range?: number;
  latitude?: number;
  longitude?: number;
  logon_time?: string;
  text_atis?: string[] | null;
  [field: string]: unknown;
}

export interface OnlineTrafficState {
  pilots: OnlinePilotRecord[];
  controllers: OnlineControllerRecord[];
  setPilots: (pilots: OnlinePilotRecord[]) => void;
  setControllers: (controllers: OnlineControllerRecord[]) => void;
  reset: () => void;
}

export const useOnlineTrafficStore = create<OnlineTrafficState>()((set) => ({
  pilots: [],
  controllers: [],
  setPilots: (pilots) => set({ pilots }),
  setControllers: (controllers) => set({ controllers }),
  reset: () => set({ pilots: [], controllers: [] }),
}));

registerSessionReset('onlineTraffic', () => useOnlineTrafficStore.getState().reset());
