// What every page test shares: a static server on 127.0.0.1 for the built
// page, started on a free port for each test file and stopped after it; a
// stand-in gamepad; and reading the screen as text and as pixels.
const base = require('@playwright/test');
const { serve } = require('./server');
const path = require('path');

const siteDir = path.resolve(process.env.RF_WEB_DIR || path.join(__dirname, '..', '..', 'build', 'web'));
// The test pages (never shipped) are built beside the tests.
const testPages = path.resolve(process.env.RF_WEB_TEST_PAGES ||
  path.join(__dirname, '..', '..', 'build', 'web-build', 'tests', 'web'));

// A pad for navigator.getGamepads(), set from the test through window.rfPad.
function fakePadScript() {
  const pad = {
    id: 'Test pad (stand-in)', index: 0, connected: false, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 16 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  window.rfPad = {
    plug() { pad.connected = true; pad.timestamp = performance.now(); },
    unplug() { pad.connected = false; },
    // The left stick, the buttons held (by index) and the right stick.
    set(x, y, held, rx = 0, ry = 0) {
      pad.axes[0] = x;
      pad.axes[1] = y;
      pad.axes[2] = rx;
      pad.axes[3] = ry;
      pad.buttons.forEach((b, i) => { b.pressed = held.includes(i); b.value = b.pressed ? 1 : 0; });
      pad.timestamp = performance.now();
    },
    // Another mapping ('' for none the browser knows) and the axes as they
    // are, as many as given.
    layout(mapping, axes) {
      pad.mapping = mapping;
      pad.axes = axes.slice();
      pad.timestamp = performance.now();
    },
  };
  navigator.getGamepads = () => [pad.connected ? pad : null, null, null, null];
}

const test = base.test.extend({
  site: [async ({}, use) => {
    const server = await serve(siteDir);
    await use(`http://127.0.0.1:${server.address().port}/`);
    await new Promise(resolve => server.close(resolve));
  }, { scope: 'worker' }],
  // The test pages, served the same way: /contract_page/, /programs_page/.
  testSite: [async ({}, use) => {
    const server = await serve(testPages);
    await use(`http://127.0.0.1:${server.address().port}/`);
    await new Promise(resolve => server.close(resolve));
  }, { scope: 'worker' }],
  page: async ({ page }, use) => {
    await page.addInitScript(fakePadScript);
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    page.on('console', m => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
    await use(page);
    base.expect(errors, 'errors and warnings in the page').toEqual([]);
  },
});

// The 25 rows of the screen as the page's text copy holds them (blank
// before the first frame).
async function screenRows(page) {
  const text = await page.locator('#screen-text').textContent();
  const rows = text.split('\n');
  while (rows.length < 25) rows.push(' '.repeat(80));
  return rows;
}

// Waits until the screen's text copy passes `check` (a function of the rows).
async function waitForScreen(page, check, message) {
  await base.expect.poll(async () => check(await screenRows(page)), { message, timeout: 10000 }).toBeTruthy();
}

// The colours each of the given cells ([column, row]) shows, as a sorted
// list of distinct 0xRRGGBB values, read from a screenshot of the canvas
// decoded inside the page.
async function cellColours(page, cells) {
  const png = await page.locator('#screen').screenshot({ scale: 'css' });
  return page.evaluate(async ({ data, cells }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const sx = img.width / 640, sy = img.height / 400;
    return cells.map(([column, row]) => {
      const seen = new Set();
      for (let y = 0; y < 16; ++y)
        for (let x = 0; x < 8; ++x) {
          const i = (Math.floor((row * 16 + y + 0.5) * sy) * img.width + Math.floor((column * 8 + x + 0.5) * sx)) * 4;
          seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        }
      return [...seen].sort((a, b) => a - b);
    });
  }, { data: png.toString('base64'), cells });
}

module.exports = { test, expect: base.expect, screenRows, waitForScreen, cellColours };
