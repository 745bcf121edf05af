import { authEnv } from '../../configs/auth/authEnv';
import { invokeHost, isDesktopHostApp } from '../host/hostBridge';

export function registerUrl(ssoEnabled: boolean = authEnv.ssoEnabled): string {
  const base = ssoEnabled ? authEnv.identitySiteBase : authEnv.pilotSiteBase;
  return `${base}/register?windowMode=autoclose`;
}

/**
 * Opens the registration page: in the system browser inside the desktop
 * host, otherwise in a small window (a new tab when pop-ups are blocked).
 */
export async function openRegisterPopup(): Promise<void> {
  const url = registerUrl();
  if (isDesktopHostApp()) {
    try {
      await invokeHost('plugin:opener|open_url', { url });
    } catch (error) {
      console.error('[openRegisterPopup] openUrl failed:', error);
    }
    return;
  }
  const popup = window.open(url, 'register', 'width=600,height=700,scrollbars=yes');
  if (!popup) window.open(url, '_blank', 'noopener');
}
