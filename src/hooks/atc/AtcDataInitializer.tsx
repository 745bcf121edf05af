import { useEffect } from 'react';
import { fillSectorData } from '../../services/navdata/navdataService';
import { useAtcStore } from '../../store/atcStore';
import { rebuildSectors, setRawSectors } from './atcDataCache';

/** Loads the sector outlines once when the enroute view mounts. */
export function AtcDataInitializer() {
  useEffect(() => {
    let live = true;
    void fillSectorData(
      (rows) => {
        if (!live) return;
        setRawSectors(rows);
        rebuildSectors();
      },
      (version) => {
        if (live) useAtcStore.getState().setNavdataVersion(version);
      },
    );
    return () => {
      live = false;
    };
  }, []);
  return null;
}
