import { setWorkerUrl } from 'maplibre-gl';
import workerUrl from 'maplibre-gl/dist/maplibre-gl-worker.mjs?url';

let configured = false;

/** Points the map library at the worker bundled with our own assets; call before any map is made. */
export function configureMapWorker(): void {
  if (configured) return;
  configured = true;
  setWorkerUrl(new URL(workerUrl, document.baseURI).href);
}
