import '../i18n';
import '../styles/global.css';
import '../styles/glass.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from '../App';
import { installAppSplashGlobals } from './appSplash';
import { initSession } from './sessionGate';
import { installSessionExpiredHandler } from '../services/api/auth/sessionLogout';
import { preloadWasmCrypto } from '../utils/crypto/wasmCrypto';
import { BlueScreenErrorBoundary } from '../components/errorBoundaries/BlueScreenErrorBoundary';
import { LocaleProvider } from '../i18n/LocaleProvider';
import '../store/appThemeStore';
import { blockContextMenu } from '../utils/dom/blockContextMenu';
import { installKeyboardInset } from '../utils/dom/keyboardInset';
import { installSingleLineEnterRule } from '../utils/dom/preventSingleLineInputEnterDefault';
import { isDesktopHostApp } from '../utils/host/hostBridge';
import { autoUpdate } from '../utils/updater/autoUpdate';

/** The ordered start of the page: page-wide behaviours first, then the interface. */
export function startApp(): void {
  initSession();
  installSessionExpiredHandler();
  preloadWasmCrypto();
  blockContextMenu();
  installSingleLineEnterRule();
  installKeyboardInset();
  installAppSplashGlobals();
  if (isDesktopHostApp()) document.documentElement.setAttribute('data-ts-native-host', '');
  autoUpdate();

  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <BlueScreenErrorBoundary>
        <LocaleProvider>
          <App />
        </LocaleProvider>
      </BlueScreenErrorBoundary>
    </StrictMode>,
  );
}
