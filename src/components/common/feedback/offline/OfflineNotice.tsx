import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { isBackendReachable } from './backendReachable';
import './offlineNotice.css';

/** How often the backend is probed again while the browser reports no network. */
export const OFFLINE_REPROBE_MS = 15_000;

interface Props {
  probe?: () => Promise<boolean>;
}

/**
 * Blocks the application while the browser reports no network and the backend
 * does not answer either.
 */
export function OfflineNotice({ probe = isBackendReachable }: Props) {
  const { t } = useTranslation();
  const [browserOffline, setBrowserOffline] = useState(() => typeof navigator !== 'undefined' && navigator.onLine === false);
  const [backendDown, setBackendDown] = useState(false);

  useEffect(() => {
    const onOnline = () => setBrowserOffline(false);
    const onOffline = () => setBrowserOffline(true);
    window.addEventListener('online', onOnline);
    window.addEventListener('offline', onOffline);
    return () => {
      window.removeEventListener('online', onOnline);
      window.removeEventListener('offline', onOffline);
    };
  }, []);

  useEffect(() => {
    if (!browserOffline) {
      setBackendDown(false);
      return;
    }
    let active = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const check = async () => {
      const reachable = await probe();
      if (!active) return;
      setBackendDown(!reachable);
      timer = setTimeout(() => void check(), OFFLINE_REPROBE_MS);
    };
    void check();
    return () => {
      active = false;
      clearTimeout(timer);
    };
  }, [browserOffline, probe]);

  if (!browserOffline || !backendDown) return null;
  return (
    <div className="ts-offline" role="alert">
      <svg className="ts-offline__icon" viewBox="0 0 24 24" width="64" height="64" aria-hidden="true">
        <path d="M2 8.8a15 15 0 0 1 20 0M5 12.5a10 10 0 0 1 14 0M8.5 16.1a5 5 0 0 1 7 0" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
        <circle cx="12" cy="19.5" r="1.3" fill="currentColor" />
        <path d="M3 3l18 18" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      </svg>
      <p className="ts-offline__text">{t('errors.offlineNotice')}</p>
    </div>
  );
}
