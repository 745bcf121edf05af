import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { resolveLiquidGlassOptions } from '../../../configs/ui/liquidGlassConfig';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { LiquidGlassPreferenceProvider } from './LiquidGlassPreferenceProvider';
import { LiquidGlassPreferenceContext, LiquidGlassSurface } from './LiquidGlassSurface';

afterEach(cleanup);

describe('glass surface', () => {
  it.each([
    ['weak', {}, { blur: 4, saturation: 120, aberration: 42, scale: 24 }],
    ['strong', { blur: 10 }, { blur: 10, saturation: 155, aberration: 74, scale: 46 }],
    ['medium', { scale: undefined }, { blur: 3, saturation: 145, aberration: 64, scale: 34 }],
  ] as const)('%s preset with %j', (strength, overrides, expected) => {
    expect(resolveLiquidGlassOptions(strength, overrides)).toEqual(expected);
  });

  it('classes the wrapped element by the preference and renders nothing for empty content', () => {
    const view = (enabled: boolean) =>
      render(
        <LiquidGlassPreferenceContext.Provider value={{ enabled, strength: 'strong' }}>
          <LiquidGlassSurface className="bar" fallbackClassName="plain">
            <nav className="own" />
          </LiquidGlassSurface>
          <LiquidGlassSurface>{null}</LiquidGlassSurface>
        </LiquidGlassPreferenceContext.Provider>,
      );
    const on = view(true).container.querySelector('nav')!;
    expect(on.className).toBe('own ts-gaussian-bg-glass ts-gaussian-bg-glass-strong bar');
    cleanup();
    const { container } = view(false);
    expect(container.querySelector('nav')!.className).toBe('own ts-gaussian-bg bar plain');
    expect(container.children).toHaveLength(1);
  });

  it('follows the stored preference through the provider', () => {
    act(() => {
      useEnrouteMapStore.getState().setLiquidGlassEnabled(true);
      useEnrouteMapStore.getState().setLiquidGlassStrength('weak');
    });
    const { container } = render(
      <LiquidGlassPreferenceProvider>
        <LiquidGlassSurface>
          <nav />
        </LiquidGlassSurface>
      </LiquidGlassPreferenceProvider>,
    );
    expect(container.querySelector('nav')!.className).toBe('ts-gaussian-bg-glass ts-gaussian-bg-glass-weak');
    expect(container.querySelector('.ts-liquid-glass')).not.toBeNull();

    act(() => useEnrouteMapStore.getState().setLiquidGlassStrength('strong'));
    expect(container.querySelector('nav')!.className).toBe('ts-gaussian-bg-glass ts-gaussian-bg-glass-strong');

    act(() => useEnrouteMapStore.getState().setLiquidGlassEnabled(false));
    expect(container.querySelector('nav')!.className).toBe('ts-gaussian-bg');
    expect(container.querySelector('.ts-liquid-glass')).toBeNull();
  });
});
