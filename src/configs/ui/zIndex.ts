/**
 * The one stacking table of the interface, bottom to top. Every layer that
 * sets a z-index takes it from here.
 *
 * A bottom sheet adds `sheetDepthStepZ` per level of stack depth to its base,
 * so a sheet's base must leave room below the next row. A full-screen panel
 * sheet sits above the map overlays and under the dock, whose bar and close
 * button stay usable over it; a non-full-screen panel sheet hides the dock
 * and sits above it; free sheets (pickers, child sheets) stack above panels.
 */
export const zIndex = {
  map: 0,
  mapOverlay: 10,
  mapToolbar: 20,
  desktopSidebar: 30,
  desktopRail: 40,
  panelSheetFullScreen: 800,
  mobileDock: 850,
  panelSheet: 900,
  sheet: 1000,
  popover: 2000,
  tooltip: 2100,
  dialog: 3000,
  toast: 4000,
  crashScreen: 9000,
  bootSplash: 99999,
} as const;

export const sheetDepthStepZ = 20;

export type ZIndexLayer = keyof typeof zIndex;
