import { Children, cloneElement, Component, createContext, isValidElement, useContext, useId, type CSSProperties, type ReactElement, type ReactNode } from 'react';
import { resolveLiquidGlassOptions, type LiquidGlassOptions, type LiquidGlassStrength } from '../../../configs/ui/liquidGlassConfig';
import '../../../styles/glass.css';

export interface LiquidGlassPreference {
  enabled: boolean;
  strength: LiquidGlassStrength;
}

/** The pilot's glass preference; the map preferences provide it above the panels. */
export const LiquidGlassPreferenceContext = createContext<LiquidGlassPreference>({ enabled: true, strength: 'medium' });

export function glassClassNames(preference: LiquidGlassPreference, extra?: string): string {
  const base = preference.enabled ? `ts-gaussian-bg-glass ts-gaussian-bg-glass-${preference.strength}` : 'ts-gaussian-bg';
  return extra ? `${base} ${extra}` : base;
}

/** A failing effect leaves the element with its plain frosted look. */
class EffectGuard extends Component<{ children: ReactNode; fallback: ReactNode }, { failed: boolean }> {
  override state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  override componentDidCatch() {}
  override render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

function RefractionEffect({ options, children }: { options: Required<LiquidGlassOptions>; children: ReactNode }) {
  const id = `ts-glass-${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  const shift = options.aberration / 100;
  const style = {
    '--ts-glass-blur': `${options.blur}px`,
    '--ts-glass-saturation': `${options.saturation}%`,
    '--ts-glass-filter': `url(#${id})`,
  } as CSSProperties;
  return (
    <div className="ts-liquid-glass" style={style}>
      <svg className="ts-liquid-glass__defs" aria-hidden="true" focusable="false">
        <filter id={id} x="0" y="0" width="100%" height="100%" colorInterpolationFilters="sRGB">
          <feTurbulence type="fractalNoise" baseFrequency="0.008 0.012" numOctaves="2" seed="7" result="noise" />
          <feDisplacementMap in="SourceGraphic" in2="noise" scale={options.scale} xChannelSelector="R" yChannelSelector="G" result="bent" />
          <feColorMatrix in="bent" type="matrix" values="1 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 1 0" result="red" />
          <feOffset in="red" dx={shift} dy="0" result="redShift" />
          <feColorMatrix in="bent" type="matrix" values="0 0 0 0 0  0 1 0 0 0  0 0 1 0 0  0 0 0 1 0" result="cyan" />
          <feBlend in="redShift" in2="cyan" mode="screen" />
        </filter>
      </svg>
      {children}
    </div>
  );
}

export interface LiquidGlassSurfaceProps {
  children?: ReactNode;
  /** Classes added to the wrapped element in either look. */
  className?: string;
  /** Classes added only when the effect is off. */
  fallbackClassName?: string;
  options?: LiquidGlassOptions;
}

/** Gives one element (or a block around loose content) the glass look of panels and toolbars. */
export function LiquidGlassSurface({ children, className, fallbackClassName, options }: LiquidGlassSurfaceProps) {
  const preference = useContext(LiquidGlassPreferenceContext);
  const items = Children.toArray(children);
  if (items.length === 0) return null;

  const only = items.length === 1 && isValidElement<{ className?: string }>(items[0]) && typeof items[0].type === 'string' ? (items[0] as ReactElement<{ className?: string }>) : null;
  const withClasses = (classes: string) => {
    if (only) {
      const merged = [only.props.className, classes].filter(Boolean).join(' ');
      return cloneElement(only, { className: merged });
    }
    return <div className={classes}>{items}</div>;
  };

  const plain = withClasses(glassClassNames({ ...preference, enabled: false }, [className, fallbackClassName].filter(Boolean).join(' ')));
  if (!preference.enabled) return plain;
  const resolved = resolveLiquidGlassOptions(preference.strength, options);
  return (
    <EffectGuard key={JSON.stringify(resolved)} fallback={plain}>
      <RefractionEffect options={resolved}>{withClasses(glassClassNames(preference, className))}</RefractionEffect>
    </EffectGuard>
  );
}
