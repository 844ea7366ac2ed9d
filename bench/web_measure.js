#!/usr/bin/env node
// The web page's figures: its weight (raw and gzip -9), the time from
// navigation to its first frame in headless Chromium (a fresh profile each
// time, so the stored files are loaded from an empty IndexedDB), and what
// the idle page costs once nobody has touched it for six seconds, in the
// shell's menu (fresh, and after a run of the test, with the browser's own
// pads: none) and in the running test with a stand-in pad held still: the
// whole browser's CPU time (every process of it, from /proc) beside a
// blank page's measured the same way in the same run, main-thread busy
// time (the DevTools TaskDuration), the renderer processes' CPU time, and
// frames drawn; for comparison the same in the menu just after loading and
// in the seconds after a key (the cursor parked, steady), in the report's
// file dialog after a key (the cursor blinking), and for a blank page woken
// every 50 ms.
//
//   node bench/web_measure.js [build/web] [runs] [only]
//
// With `only`, just the weight and the cases whose description holds it
// (beside the blank page), e.g. "after a key".
// Uses the Playwright of tests/web (tests/web/run.sh --install-only).
const path = require('path');
const fs = require('fs');
const zlib = require('zlib');
const root = path.resolve(__dirname, '..');
const { chromium } = require(path.join(root, 'tests/web/node_modules/@playwright/test'));
const { serve } = require(path.join(root, 'tests/web/server'));

const site = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const runs = Number(process.argv[3] || 10);
const only = process.argv[4] || '';
// Long enough for the kernel's CPU clock (ticks of 10 ms) to tell a blank
// page's few tenths of a per cent apart.
const idleSeconds = 30;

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

// The CPU time, in seconds, of every process of the browser: all the
// descendants of this process (the page's server runs in this one), with
// the time of their children that have ended.
const tick = Number(require('child_process').execFileSync('getconf', ['CLK_TCK']).toString()) || 100;
function browserCpu() {
  const parent = new Map(), time = new Map();
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch (e) { continue; }
    // The fields after the command's name, which is in brackets.
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(pid), Number(f[1]));
    time.set(Number(pid), Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
  }
  let sum = 0;
  for (const [pid, t] of time) {
    for (let p = parent.get(pid); p; p = parent.get(p)) {
      if (p === process.pid) { sum += t; break; }
    }
  }
  return sum / tick;
}

async function rendererCpu(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter(p => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}

// A page left alone: `prepare` brings it where it is measured.
// With `pad`, a stand-in pad held still takes the place of the browser's
// pads; without, the browser's own are asked for (headless Chromium has
// none), as for a person without a pad.
async function idle(browser, url, what, prepare, { settleMs = 6000, seconds = idleSeconds, pad = false } = {}) {
  if (only && !what.includes(only) && !/^a blank page( again)?$/.test(what)) return null;
  const context = await browser.newContext();
  const page = await context.newPage();
  if (pad) await page.addInitScript(() => {
    const pad = { id: 'Bench pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 16 }, () => ({ pressed: false, touched: false, value: 0 })) };
    navigator.getGamepads = () => [pad, null, null, null];
  });
  await page.goto(url);
  if (url !== 'about:blank') await page.waitForFunction(menuShown);
  await prepare(page);
  // By default past the cursor's blinking, which lasts five seconds after
  // the last input or cursor move.
  await page.waitForTimeout(settleMs);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const browserCdp = await browser.newBrowserCDPSession();
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
  const frames = () => page.evaluate(() => (window.Module && Module.rfFrames) || 0);
  const t0 = await task(), c0 = await rendererCpu(browserCdp), f0 = await frames();
  const b0 = browserCpu(), w0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const b1 = browserCpu(), wall = (Date.now() - w0) / 1000;
  const t1 = await task(), c1 = await rendererCpu(browserCdp), f1 = await frames();
  await context.close();
  return {
    what, wall, busy: 100 * (t1 - t0) / wall, renderer: 100 * (c1 - c0) / wall, browser: 100 * (b1 - b0) / wall,
    frames: (f1 - f0) / wall,
  };
}

function report(r, blank) {
  if (r === null) return;
  const beside = blank ? `, ${(r.browser / blank.browser).toFixed(2)}x the blank page's ${blank.browser.toFixed(2)} %` : '';
  console.log(`Idle, ${r.what}, ${r.wall.toFixed(1)} s: whole browser ${r.browser.toFixed(2)} % of a core${beside};` +
    ` main thread busy ${r.busy.toFixed(2)} %, renderer process ${r.renderer.toFixed(2)} % of a core,` +
    ` ${r.frames.toFixed(1)} frames/s`);
}

(async () => {
  weight();
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: process.env.RF_CHROMIUM || '/usr/lib/chromium/chromium' });
  try {
    if (!only) await firstFrames(browser, url);
    // A blank page first and last, so that a change in the machine's load
    // during the run shows.
    const blank = await idle(browser, 'about:blank', 'a blank page', async () => {});
    report(blank);
    report(await idle(browser, url, 'the shell\'s menu waiting for a key', async () => {}), blank);
    // The seconds after a key on a page past its start (whose first second
    // or so is the browser's own work on the fresh page, measured apart).
    report(await idle(browser, url, 'the shell\'s menu just after loading', async () => {},
      { settleMs: 200, seconds: 4 }), blank);
    report(await idle(browser, url, 'the shell\'s menu just after a key (the cursor parked)', async page => {
      await page.waitForTimeout(6000);
      await page.keyboard.press('Shift');
    }, { settleMs: 200, seconds: 4 }), blank);
    report(await idle(browser, url, 'the report\'s file dialog just after a key (the cursor blinking)', async page => {
      const shows = text => page.waitForFunction(t => document.getElementById('screen-text').textContent.includes(t), text);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      await shows('(A)');
      await page.keyboard.press('a');
      await shows('Move the stick');
      await page.keyboard.press('Enter');
      await shows('(W)rite');
      await page.keyboard.press('w');
      await shows('Write the report to:');
      await page.waitForTimeout(6000);
      await page.keyboard.press('Shift');
    }, { settleMs: 200, seconds: 4 }), blank);
    report(await idle(browser, url, 'the shell\'s menu after a run of the test', async page => {
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Data file'));
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Hit any key'));
      await page.keyboard.press('Escape');
      await page.waitForFunction(menuShown);
    }), blank);
    report(await idle(browser, url, 'the joystick test with the pad held still', async page => {
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Data file'));
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('screen-text').textContent.includes('Hit any key'));
    }, { pad: true }), blank);
    // What waking 20 times a second costs a page that does nothing else:
    // the least a program polling the stick every 50 ms can cost.
    report(await idle(browser, 'about:blank', 'a blank page woken by a timer every 50 ms', async page => {
      await page.evaluate(() => { (function wake() { setTimeout(wake, 50); })(); });
    }), blank);
    report(await idle(browser, 'about:blank', 'a blank page again', async () => {}), blank);
  } finally {
    await browser.close();
    server.close();
  }
})().catch(e => { console.error(e); process.exit(1); });
