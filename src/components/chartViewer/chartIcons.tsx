/** Small line icons of the chart views (24-unit grid, current colour). */
function Icon({ children, size = 18 }: { children: React.ReactNode; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {children}
    </svg>
  );
}

export function PinIcon({ filled = false }: { filled?: boolean }) {
  return (
    <Icon>
      <path d="M9 3h6l-1 6 4 4H6l4-4-1-6z" fill={filled ? 'currentColor' : 'none'} />
      <path d="M12 13v8" />
    </Icon>
  );
}

export function MapLayerIcon() {
  return (
    <Icon>
      <path d="M12 3 2 8l10 5 10-5-10-5z" />
      <path d="m2 16 10 5 10-5" />
    </Icon>
  );
}

export const ToolbarIcons = {
  zoomIn: (
    <Icon>
      <circle cx="11" cy="11" r="7" />
      <path d="M11 8v6M8 11h6M21 21l-5-5" />
    </Icon>
  ),
  zoomOut: (
    <Icon>
      <circle cx="11" cy="11" r="7" />
      <path d="M8 11h6M21 21l-5-5" />
    </Icon>
  ),
  rotate: (
    <Icon>
      <path d="M20 12a8 8 0 1 1-2.3-5.7" />
      <path d="M20 4v5h-5" />
    </Icon>
  ),
  fitWidth: (
    <Icon>
      <path d="M3 12h18M6 9l-3 3 3 3M18 9l3 3-3 3" />
    </Icon>
  ),
  fitHeight: (
    <Icon>
      <path d="M12 3v18M9 6l3-3 3 3M9 18l3 3 3-3" />
    </Icon>
  ),
  contain: (
    <Icon>
      <rect x="4" y="4" width="16" height="16" rx="2" />
      <rect x="8" y="8" width="8" height="8" />
    </Icon>
  ),
  cover: (
    <Icon>
      <path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" />
    </Icon>
  ),
  reset: (
    <Icon>
      <path d="M4 12a8 8 0 1 0 3-6.2" />
      <path d="M4 4v5h5" />
    </Icon>
  ),
  draw: (
    <Icon>
      <path d="M4 20l4-1 11-11-3-3L5 16l-1 4z" />
    </Icon>
  ),
  erase: (
    <Icon>
      <path d="M16 3l5 5-11 11H5l-2-2 13-14z" />
      <path d="M9 21h12" />
    </Icon>
  ),
  settings: (
    <Icon>
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M5 19l2-2M17 7l2-2" />
    </Icon>
  ),
  undo: (
    <Icon>
      <path d="M9 14 4 9l5-5" />
      <path d="M4 9h11a5 5 0 0 1 0 10h-3" />
    </Icon>
  ),
  clear: (
    <Icon>
      <path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />
    </Icon>
  ),
  close: (
    <Icon>
      <path d="M6 6l12 12M18 6 6 18" />
    </Icon>
  ),
};
