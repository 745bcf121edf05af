/** The sources the settings panel credits, with where each link leads. */
export interface AttributionSource {
  name: string;
  url: string;
}

export interface Attribution {
  labelKey: 'settings.attribution.map' | 'settings.attribution.terrain' | 'settings.attribution.weather' | 'settings.attribution.aviationData';
  sources: readonly AttributionSource[];
}

export const attributions: readonly Attribution[] = [
  { labelKey: 'settings.attribution.map', sources: [{ name: 'MapLibre', url: 'https://maplibre.org/' }] },
  { labelKey: 'settings.attribution.terrain', sources: [{ name: 'OpenStreetMap', url: 'https://www.openstreetmap.org/copyright' }] },
  {
    labelKey: 'settings.attribution.weather',
    sources: [
      { name: 'RainViewer', url: 'https://www.rainviewer.com/' },
      { name: 'NOAA', url: 'https://www.noaa.gov/' },
    ],
  },
  // The developer documentation page of this origin.
  { labelKey: 'settings.attribution.aviationData', sources: [{ name: 'ZiverAveRE', url: '/developer.html' }] },
];
