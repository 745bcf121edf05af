import { useTranslation } from 'react-i18next';
import { Basemap } from '../components/enroute/basemap/Basemap';
import { EnrouteMapTools } from '../components/enroute/EnrouteMapTools';

/** The enroute map behind the splash and every panel, with its own tools over it. */
export function BootMapHost() {
  const { t } = useTranslation();
  return (
    <section id="ts-map-host" className="ts-map-host" aria-label={t('enroute.mapArea')}>
      <Basemap />
      <EnrouteMapTools />
    </section>
  );
}
