import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { existsSync, readFileSync } from 'node:fs';

// The client key header value is a build setting: env VITE_BETA_API_KEY, else .keys/beta-api-key.
const betaApiKeyFile = new URL('.keys/beta-api-key', import.meta.url);
if (!process.env.VITE_BETA_API_KEY && existsSync(betaApiKeyFile)) {
  process.env.VITE_BETA_API_KEY = readFileSync(betaApiKeyFile, 'utf8').trim();
}

export default defineConfig({
  plugins: [react()],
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
