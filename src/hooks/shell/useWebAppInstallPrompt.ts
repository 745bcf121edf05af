import { useEffect, useState } from 'react';
import { isDesktopHostApp } from '../../utils/host/hostBridge';

interface InstallPromptEvent extends Event {
  prompt: () => Promise<void>;
  userChoice: Promise<{ outcome: 'accepted' | 'dismissed' }>;
}

/**
 * The browser's offer to install the page as an app, when it makes one;
 * never inside the desktop host. `install` shows the browser's own dialog.
 */
export function useWebAppInstallPrompt(): { available: boolean; install: () => void } {
  const [offer, setOffer] = useState<InstallPromptEvent | null>(null);

  useEffect(() => {
    if (isDesktopHostApp()) return;
    const onOffer = (event: Event) => {
      event.preventDefault();
      setOffer(event as InstallPromptEvent);
    };
    const onInstalled = () => setOffer(null);
    window.addEventListener('beforeinstallprompt', onOffer);
    window.addEventListener('appinstalled', onInstalled);
    return () => {
      window.removeEventListener('beforeinstallprompt', onOffer);
      window.removeEventListener('appinstalled', onInstalled);
    };
  }, []);

  return {
    available: offer !== null,
    install: () => {
      if (!offer) return;
      void offer.prompt().catch(() => {});
      void offer.userChoice.then(() => setOffer(null), () => setOffer(null));
    },
  };
}
