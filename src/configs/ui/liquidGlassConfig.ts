export type LiquidGlassStrength = 'weak' | 'medium' | 'strong';

export interface LiquidGlassOptions {
  blur?: number;
  saturation?: number;
  aberration?: number;
  scale?: number;
}

export const liquidGlassBaseOptions: LiquidGlassOptions = { saturation: 170, aberration: 60, scale: 30 };

export const liquidGlassStrengthPresets: Record<LiquidGlassStrength, Required<LiquidGlassOptions>> = {
  weak: { blur: 4, saturation: 120, aberration: 42, scale: 24 },
  medium: { blur: 3, saturation: 145, aberration: 64, scale: 34 },
  strong: { blur: 2, saturation: 155, aberration: 74, scale: 46 },
};

/** Base options, then the strength preset, then the caller's own options. */
export function resolveLiquidGlassOptions(strength: LiquidGlassStrength, overrides: LiquidGlassOptions = {}): Required<LiquidGlassOptions> {
  const defined = Object.fromEntries(Object.entries(overrides).filter(([, v]) => v !== undefined));
  return { ...liquidGlassBaseOptions, ...liquidGlassStrengthPresets[strength], ...defined } as Required<LiquidGlassOptions>;
}
