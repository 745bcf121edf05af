export interface ApiBaseUrlOptions {
  dev: boolean;
  forceOnlineApi: boolean;
  productionBaseUrl: string;
  localDevBaseUrl?: string | null;
}

/** Picks the backend base address: production unless a development build has a local one and is not forced online. */
export function resolveZiverAveReApiBaseUrl(options: ApiBaseUrlOptions): string {
  if (options.forceOnlineApi) return options.productionBaseUrl;
  if (options.dev && options.localDevBaseUrl) return options.localDevBaseUrl;
  return options.productionBaseUrl;
}
