import { Basemap } from '../components/enroute/basemap/Basemap';
import { EnrouteMapTools } from '../components/enroute/EnrouteMapTools';

/** The enroute map behind the splash and every panel, with its own tools over it. */
export function BootMapHost() {
  return (
    <div id="ts-map-host" className="ts-map-host">
      <Basemap />
      <EnrouteMapTools />
    </div>
  );
}
