// The screen in windows of every size: all of it in the window, nothing to
// scroll sideways, pixel-exact wherever a whole scale fits and as large as
// fits below that, with the keys under it on touch screens.
const { test, expect } = require('./fixtures');
const { inMenu } = require('./screens');
const { waitForScreen } = require('./fixtures');

const windows = [[320, 568], [360, 640], [390, 844], [844, 390], [768, 1024], [1024, 768], [1280, 800], [1920, 1080]];

for (const [width, height] of windows) {
  test(`a ${width}x${height} window at 1, 2 and 3 device pixels a CSS pixel`, async ({ browser, site }) => {
    for (const ratio of [1, 2, 3]) {
      const what = `${width}x${height} at ${ratio}x`;
      const touch = width < 1000;
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
        hasTouch: touch, isMobile: touch });
      const page = await context.newPage();
      await page.goto(site);
      await waitForScreen(page, inMenu, 'the shell\'s menu');
      const m = await page.evaluate(() => {
        const box = e => e.getBoundingClientRect();
        const canvas = document.getElementById('screen'), keypad = document.getElementById('keypad');
        return {
          screen: box(canvas), keypad: keypad && !keypad.hidden ? box(keypad) : null,
          keys: [...document.querySelectorAll('#keypad button')].map(b => [b.offsetWidth, b.offsetHeight]),
          scrollWidth: document.documentElement.scrollWidth, clientWidth: document.documentElement.clientWidth,
          rendering: getComputedStyle(canvas).imageRendering,
          column: box(canvas.parentNode.parentNode),
          pad: parseFloat(getComputedStyle(document.querySelector('main')).paddingBottom),
          padX: parseFloat(getComputedStyle(document.querySelector('main')).paddingLeft),
        };
      });
      const s = m.screen;
      expect(m.scrollWidth, `${what}: nothing scrolls sideways`).toBeLessThanOrEqual(m.clientWidth);
      expect(s.left >= 0 && s.top >= 0 && s.right <= width + 0.01 && s.bottom <= height + 0.01,
        `${what}: the whole screen in the window (${JSON.stringify(s)})`).toBe(true);
      expect(s.width / s.height, what).toBeCloseTo(640 / 400, 2);
      const devicePixels = s.width * ratio;
      if (width * ratio >= 640 && height * ratio >= 400 + 48 * ratio + 24 * ratio) {
        // At least one device pixel for each of the screen's pixels: eight a glyph column.
        expect(devicePixels / 80, `${what}: device pixels a column`).toBeGreaterThanOrEqual(8);
      }
      const whole = Math.abs(devicePixels / 640 - Math.round(devicePixels / 640)) < 1e-3;
      if (width >= 664 && height >= 424 + (m.keypad ? 60 : 0)) {
        expect(whole && s.width >= 640, `${what}: a whole scale, at least 640 CSS pixels wide`).toBe(true);
      } else {
        // Too small for that: as wide or as high as the window lets it be.
        const room = Math.max(s.width / (width - 2 * m.padX), (m.column.bottom - m.column.top) / (height - m.column.top - m.pad));
        expect(room, `${what}: the screen as large as fits`).toBeGreaterThan(0.97);
      }
      expect(m.rendering, `${what}: crisp at a whole scale, smoothed between`).toBe(whole ? 'crisp-edges' : 'auto');
      if (touch) {
        expect(m.keypad, `${what}: keys under the screen`).not.toBeNull();
        expect(m.keypad.top, what).toBeGreaterThanOrEqual(s.bottom);
        expect(m.keypad.right, what).toBeLessThanOrEqual(width);
        for (const [w, h] of m.keys) expect(Math.min(w, h), `${what}: a key big enough for a finger`).toBeGreaterThanOrEqual(44);
      } else {
        expect(m.keypad, `${what}: no keys under the screen without a touch screen`).toBeNull();
      }
      await context.close();
    }
  });
}
