import './zIndex.css';

/**
 * The one stacking table of the interface, bottom to top. Components set
 * `zIndex.<layer>` inline; style sheets use the matching variable from
 * zIndex.css (`--ts-z-<layer-in-kebab-case>`), which must hold the same
 * numbers.
 *
 * A bottom sheet adds `sheetDepthStepZ` per level of stack depth to its base,
 * so a sheet's base must leave room below the next row. A full-screen panel
 * sheet sits above the map overlays and under the dock, whose bar and close
 * button stay usable over it; a non-full-screen panel sheet hides the dock
 * and sits above it; free sheets (pickers, child sheets) stack above panels.
 * The start-up screens, the crash screen and the offline notice cover all
 * of them.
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
  dialogControl: 3100,
  toast: 4000,
  statusScrim: 4100,
  bootPlayback: 5000,
  compatibilityCheck: 8000,
  crashScreen: 8500,
  offlineNotice: 9000,
  bootSplash: 99999,
} as const;

export const sheetDepthStepZ = 20;

export type ZIndexLayer = keyof typeof zIndex;

export function zIndexVariableName(layer: ZIndexLayer): string {
  return `--ts-z-${layer.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`)}`;
}
