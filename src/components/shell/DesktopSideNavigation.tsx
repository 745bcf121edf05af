import { useTranslation } from 'react-i18next';
import type { PrimaryNavItem } from '../../configs/ui/primaryPanelRegistry';
import type { PinboardButton } from '../../hooks/shell/usePinboardButton';
import { zIndex } from '../../configs/ui/zIndex';
import { LiquidGlassSurface } from '../common/liquidGlass/LiquidGlassSurface';
import { useAppThemeStore } from '../../store/appThemeStore';
import { ShellIcon } from './icons';
import { NavTooltip } from './NavTooltip';
import './shell.css';

interface DesktopSideNavigationProps {
  items: PrimaryNavItem[];
  activeNavId: string | null;
  onChoose: (navId: string) => void;
  pinboard: PinboardButton;
  installPrompt: { available: boolean; install: () => void };
}

// Shown as they stand in every language.
const PINBOARD_TOOLTIP = 'Pinboard';
const INSTALL_TOOLTIP = '安装应用';

/** The 48 px rail at the left edge of tablet-up screens. */
export function DesktopSideNavigation({ items, activeNavId, onChoose, pinboard, installPrompt }: DesktopSideNavigationProps) {
  const { t } = useTranslation();
  const theme = useAppThemeStore((s) => s.theme);
  const toggleTheme = useAppThemeStore((s) => s.toggleTheme);

  return (
    <LiquidGlassSurface>
      <nav className="ts-rail" style={{ zIndex: zIndex.desktopRail }} aria-label={t('nav.mainNav')}>
        <div className="ts-rail-items">
          {items.map((item) => (
            <NavTooltip key={item.id} label={item.label}>
              <button
                type="button"
                className={item.id === activeNavId ? 'ts-rail-button is-active' : 'ts-rail-button'}
                aria-label={item.label}
                aria-pressed={item.id === activeNavId}
                data-nav-id={item.id}
                onClick={() => onChoose(item.id)}
              >
                <ShellIcon name={item.icon} />
              </button>
            </NavTooltip>
          ))}
          {pinboard.offered ? (
            <>
              <hr className="ts-rail-separator" />
              <NavTooltip label={PINBOARD_TOOLTIP}>
                <button type="button" className="ts-rail-button" aria-label={PINBOARD_TOOLTIP} data-nav-id="pinboard" onClick={pinboard.open}>
                  <ShellIcon name="pin" />
                </button>
              </NavTooltip>
            </>
          ) : null}
        </div>
        <div className="ts-rail-footer">
          {installPrompt.available ? (
            <>
              <hr className="ts-rail-separator" />
              <NavTooltip label={INSTALL_TOOLTIP}>
                <button type="button" className="ts-rail-button" aria-label={t('nav.installApp')} onClick={installPrompt.install}>
                  <ShellIcon name="install" />
                </button>
              </NavTooltip>
            </>
          ) : null}
          <button
            type="button"
            className="ts-rail-button"
            aria-label={theme === 'dark' ? t('nav.switchLight') : t('nav.switchDark')}
            data-nav-id="theme"
            onClick={toggleTheme}
          >
            <ShellIcon name={theme === 'dark' ? 'sun' : 'moon'} />
          </button>
        </div>
      </nav>
    </LiquidGlassSurface>
  );
}
