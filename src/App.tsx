import { BootMapHost } from './boot/BootMapHost';
import { LiquidGlassPreferenceProvider } from './components/common/liquidGlass/LiquidGlassPreferenceProvider';
import { FloatingPanelProvider } from './components/common/sheet/FloatingPanelProvider';
import { CompatibilityPage } from './components/appInit/CompatibilityPage';
import { LoginLanguageSwitcher } from './components/appInit/LoginLanguageSwitcher';
import { LoginPage } from './components/appInit/LoginPage';
import { PlaybackPage } from './components/appInit/PlaybackPage';
import { AppShell } from './components/shell/AppShell';
import { OfflineNotice } from './components/common/feedback/offline/OfflineNotice';
import { BlueScreenErrorBoundary } from './components/errorBoundaries/BlueScreenErrorBoundary';
import { useBootSplashController } from './hooks/boot/useBootSplashController';
import { useAppInitStore, type RenderMode } from './store/appInitStore';
import { useBootSplashStore } from './store/bootSplashStore';

export type RootView = 'none' | 'playback' | 'login' | 'app';

/** What the root shows over the map for the current start-up state. */
export function selectRootView(renderMode: RenderMode, dismissed: boolean, playbackHandoffActive: boolean): RootView {
  if (renderMode === 'playback') return dismissed || playbackHandoffActive ? 'playback' : 'none';
  if (!dismissed) return 'none';
  return renderMode;
}

function MainApplication() {
  return (
    <>
      <BlueScreenErrorBoundary>
        <OfflineNotice />
      </BlueScreenErrorBoundary>
      <BlueScreenErrorBoundary>
        <CompatibilityPage />
      </BlueScreenErrorBoundary>
      <BlueScreenErrorBoundary>
        <main className="ts-app-main" data-testid="app-main">
          <AppShell />
        </main>
      </BlueScreenErrorBoundary>
    </>
  );
}

export default function App() {
  useBootSplashController();
  const renderMode = useAppInitStore((s) => s.renderMode);
  const dismissed = useBootSplashStore((s) => s.dismissed);
  const handoff = useBootSplashStore((s) => s.playbackHandoffActive);
  const view = selectRootView(renderMode, dismissed, handoff);

  return (
    <LiquidGlassPreferenceProvider>
      <FloatingPanelProvider>
        <BlueScreenErrorBoundary>
          <BootMapHost />
        </BlueScreenErrorBoundary>
        <div className="ts-status-scrim" aria-hidden="true" />
        {view === 'playback' && <PlaybackPage />}
        {view === 'login' && (
          <>
            <CompatibilityPage />
            <LoginPage />
            <LoginLanguageSwitcher />
          </>
        )}
        {view === 'app' && <MainApplication />}
      </FloatingPanelProvider>
    </LiquidGlassPreferenceProvider>
  );
}
