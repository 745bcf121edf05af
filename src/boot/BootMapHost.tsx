import { useEffect } from 'react';
import { useBootSplashStore } from '../store/bootSplashStore';
import { setAppSplashText } from './appSplash';
import { bootSplashMessages } from './bootSplashMessages';
import { whenSessionReady } from './sessionGate';

/**
 * Holds the map's place behind the splash. No map is drawn here: it waits for
 * the session check and then reports that the map's boot has ended.
 */
export function BootMapHost() {
  const markMapBootFinished = useBootSplashStore((s) => s.markMapBootFinished);

  useEffect(() => {
    let active = true;
    setAppSplashText(bootSplashMessages.initializingWorkspace);
    void whenSessionReady().then(() => {
      if (active) markMapBootFinished();
    });
    return () => {
      active = false;
    };
  }, [markMapBootFinished]);

  return <div id="ts-map-host" className="ts-map-host" />;
}
