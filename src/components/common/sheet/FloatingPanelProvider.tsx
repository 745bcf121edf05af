import { createContext, useContext, useState, type ReactNode } from 'react';
import { createStore, useStore, type StoreApi } from 'zustand';
import {
  closeAllSheets,
  closeSheet,
  closeTopSheet,
  openSheet,
  sheetDepth,
  topSheetId,
  type SheetMode,
  type SheetStack,
  type SheetStackChange,
} from './sheetStack';

export type ForceCloseCallback = (open: false) => void;

export interface FloatingPanelApi {
  openPanel: (id: string, mode?: SheetMode, parentId?: string | null) => void;
  closePanel: (id: string) => void;
  closeTop: () => void;
  closeAll: () => void;
  isOpen: (id: string) => boolean;
  getDepth: (id: string) => number;
  isTopMost: (id: string) => boolean;
  getTopPanelId: () => string | null;
  registerOnForceClose: (id: string, callback: ForceCloseCallback) => () => void;
}

interface SheetStackState {
  stack: SheetStack;
}

interface FloatingPanelContextValue {
  api: FloatingPanelApi;
  store: StoreApi<SheetStackState>;
}

/** One stack per application; owners hear of closes in a later micro-task. */
export function createFloatingPanelStack(): FloatingPanelContextValue {
  const store = createStore<SheetStackState>()(() => ({ stack: [] }));
  const callbacks = new Map<string, Set<ForceCloseCallback>>();

  const apply = (change: SheetStackChange) => {
    if (change.stack !== store.getState().stack) store.setState({ stack: change.stack });
    if (change.closed.length === 0) return;
    const toNotify = change.closed.flatMap((id) => [...(callbacks.get(id) ?? [])]);
    queueMicrotask(() => {
      for (const callback of toNotify) callback(false);
    });
  };
  const stack = () => store.getState().stack;

  const api: FloatingPanelApi = {
    openPanel: (id, mode = 'sibling', parentId) => apply(openSheet(stack(), id, mode, parentId)),
    closePanel: (id) => apply(closeSheet(stack(), id)),
    closeTop: () => apply(closeTopSheet(stack())),
    closeAll: () => apply(closeAllSheets(stack())),
    isOpen: (id) => sheetDepth(stack(), id) >= 0,
    getDepth: (id) => sheetDepth(stack(), id),
    isTopMost: (id) => topSheetId(stack()) === id,
    getTopPanelId: () => topSheetId(stack()),
    registerOnForceClose: (id, callback) => {
      const set = callbacks.get(id) ?? new Set();
      set.add(callback);
      callbacks.set(id, set);
      return () => {
        set.delete(callback);
        if (set.size === 0 && callbacks.get(id) === set) callbacks.delete(id);
      };
    },
  };
  return { api, store };
}

const FloatingPanelContext = createContext<FloatingPanelContextValue | null>(null);

export function FloatingPanelProvider({ children }: { children: ReactNode }) {
  const [value] = useState(createFloatingPanelStack);
  return <FloatingPanelContext.Provider value={value}>{children}</FloatingPanelContext.Provider>;
}

function useFloatingPanelContext(): FloatingPanelContextValue {
  const value = useContext(FloatingPanelContext);
  if (!value) throw new Error('useFloatingPanel must be used within a FloatingPanelProvider');
  return value;
}

/** The stack's operations. Re-reads of the stack are cheap; use `useSheetStack` to re-render on change. */
export function useFloatingPanel(): FloatingPanelApi {
  return useFloatingPanelContext().api;
}

/** The current stack, re-rendering the caller when it changes. */
export function useSheetStack(): SheetStack {
  return useStore(useFloatingPanelContext().store, (state) => state.stack);
}
