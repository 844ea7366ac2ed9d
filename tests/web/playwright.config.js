// The page's tests in Debian's Chromium, headless; no browser is downloaded.
const { defineConfig } = require('@playwright/test');

module.exports = defineConfig({
  testDir: '.',
  testMatch: '*.test.js',
  timeout: 60000,
  workers: 2,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    headless: true,
    launchOptions: { executablePath: process.env.RF_CHROMIUM || '/usr/lib/chromium/chromium' },
    viewport: { width: 1000, height: 700 },
  },
});
