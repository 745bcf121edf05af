import { defineConfig } from '@playwright/test';

const port = Number(process.env.VIREO_E2E_PORT ?? 4174);

export default defineConfig({
  testDir: '.',
  testMatch: '**/*.spec.ts',
  timeout: 60_000,
  workers: 1,
  reporter: [['list']],
  outputDir: '../../build/e2e-results',
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ],
    },
  },
  webServer: [
    {
      command: `scripts/e2e-server.sh ${port}`,
      cwd: '../..',
      url: `http://127.0.0.1:${port}/`,
      reuseExistingServer: false,
      // A lighter simulated network than the default 1,500 pilots: the page renders in software here.
      env: { VIREO_TRAFFIC_PILOTS: process.env.VIREO_TRAFFIC_PILOTS ?? '300' },
      timeout: 120_000,
    },
    {
      // The weather overlay spec: the synthetic weather stands still on a summer afternoon with a
      // front and thunderstorms over eastern China.
      command: `scripts/e2e-server.sh ${port + 1000}`,
      cwd: '../..',
      url: `http://127.0.0.1:${port + 1000}/`,
      env: { VIREO_WEATHER_CLOCK: '2026-07-22T12:00Z', VIREO_TRAFFIC_PILOTS: '300' },
      reuseExistingServer: false,
      timeout: 120_000,
    },
  ],
});
