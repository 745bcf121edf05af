import { defineConfig } from 'vitest/config';
import { loadEnv, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { existsSync, readFileSync } from 'node:fs';
import { LOCAL_SERVICE, SERVICE_ADDRESS_SETTINGS } from './src/configs/app/localService.ts';
import { pageSecurityPolicy } from './src/configs/app/pageSecurityPolicy.ts';

// The client key header value is a build setting: env VITE_BETA_API_KEY, else .keys/beta-api-key.
const betaApiKeyFile = new URL('.keys/beta-api-key', import.meta.url);
if (!process.env.VITE_BETA_API_KEY && existsSync(betaApiKeyFile)) {
  process.env.VITE_BETA_API_KEY = readFileSync(betaApiKeyFile, 'utf8').trim();
}

/** Writes the page's Content-Security-Policy next to it, for the service and the desktop host to send. */
function pageSecurityPolicyFile(): Plugin {
  let env: Record<string, string> = {};
  return {
    name: 'vireo-page-security-policy',
    apply: 'build',
    enforce: 'post',
    configResolved(config) {
      env = { ...loadEnv(config.mode, config.root, 'VITE_'), ...process.env } as Record<string, string>;
    },
    generateBundle(_options, bundle) {
      const page = bundle['index.html'];
      if (!page || page.type !== 'asset') this.error('the build has no index.html to write a policy for');
      const addresses = [LOCAL_SERVICE, ...SERVICE_ADDRESS_SETTINGS.map((name) => env[name]?.trim()).filter((v): v is string => !!v)];
      this.emitFile({
        type: 'asset',
        fileName: 'content-security-policy.txt',
        source: `${pageSecurityPolicy(String(page.source), addresses)}\n`,
      });
    },
  };
}

export default defineConfig({
  plugins: [react(), pageSecurityPolicyFile()],
  server: { port: 3515, strictPort: true },
  build: {
    outDir: 'dist',
    target: 'es2022',
    sourcemap: false,
    chunkSizeWarningLimit: 2048,
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
