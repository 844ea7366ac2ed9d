#!/usr/bin/env node
// The web page's figures: its weight (raw and gzip -9), the time from
// navigation to its first frame in headless Chromium (a fresh profile each
// time, so the stored files are loaded from an empty IndexedDB), and what
// the idle page costs, in the shell's menu and in the running test with a
// pad held still, once nobody has touched the page for six seconds:
// main-thread busy time (the DevTools TaskDuration), the renderer process's
// CPU time, and frames drawn; and for comparison the same in the menu in
// the seconds after a key, while the cursor blinks.
//
//   node bench/web_measure.js [build/web] [runs]
//
// Uses the Playwright of tests/web (tests/web/run.sh --install-only).
const path = require('path');
const fs = require('fs');
const zlib = require('zlib');
const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'tests/web/node_modules/@playwright/test'));
const { serve } = require(path.join(root, 'tests/web/server'));

const site = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const runs = Number(process.argv[3] || 10);
const idleSeconds = 10;

function weight() {
  let raw = 0, gz = 0;
  const rows = [];
  for (const name of fs.readdirSync(site).sort()) {
    const data = fs.readFileSync(path.join(site, name));
    const packed = zlib.gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gz += packed;
    rows.push(`  ${name.padEnd(12)} ${String(data.length).padStart(8)} B raw  ${String(packed).padStart(7)} B gzip -9`);
  }
  console.log('Page weight');
  rows.forEach(r => console.log(r));
  console.log(`  ${'all'.padEnd(12)} ${String(raw).padStart(8)} B raw  ${String(gz).padStart(7)} B gzip -9` +
    `  (${(raw / 1024).toFixed(1)} KB, ${(gz / 1024).toFixed(1)} KB)`);
}

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const menuShown = () => {
  const t = document.getElementById('screen-text').textContent;
  return t.includes('Joystick test') && t.includes('Quit');
};

async function firstFrames(browser, url) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(menuShown);
    times.push(await page.evaluate(() => Module.rfFirstFrameMs));
    await context.close();
  }
  console.log(`First frame (the shell's menu), ms after navigation, ${runs} fresh loads:` +
    ` median ${median(times).toFixed(0)}, min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}`);
}

async function rendererCpu(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter(p => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}

async function idle(browser, url, what, prepare, { settleMs = 6000, seconds = idleSeconds } = {}) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    const pad = { id: 'Bench pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 16 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [pad, null, null, null];
  });
  await page.goto(url);
  await page.waitForFunction(menuShown);
  await prepare(page);
  // By default past the cursor's blinking, which lasts five seconds after
  // the last input or cursor move.
  await page.waitForTimeout(settleMs);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const browserCdp = await browser.newBrowserCDPSession();
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
  const t0 = await task(), c0 = await rendererCpu(browserCdp), f0 = await page.evaluate(() => Module.rfFrames || 0);
  const w0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (Date.now() - w0) / 1000;
  const t1 = await task(), c1 = await rendererCpu(browserCdp), f1 = await page.evaluate(() => Module.rfFrames || 0);
  console.log(`Idle, ${what}, ${wall.toFixed(1)} s: main thread busy ${(100 * (t1 - t0) / wall).toFixed(2)} %,` +
    ` renderer process ${(100 * (c1 - c0) / wall).toFixed(2)} % of a core, ${((f1 - f0) / wall).toFixed(1)} frames/s`);
  await context.close();
}

(async () => {
  weight();
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: process.env.RF_CHROMIUM || '/usr/lib/chromium/chromium' });
  try {
    await firstFrames(browser, url);
    await idle(browser, url, 'the shell\'s menu waiting for a key', async () => {});
    await idle(browser, url, 'the shell\'s menu just after a key (the cursor blinking)',
      async page => page.keyboard.press('Shift'), { settleMs: 200, seconds: 4 });
    await idle(browser, url, 'the joystick test with the pad held still', async page => {
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Data file'));
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Hit any key'));
    });
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => { console.error(e); process.exit(1); });
