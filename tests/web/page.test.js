// The page around the screen: what it says, how the screen is sized, the
// demo switch and the keys, starting the shell again once it has ended,
// and a pad the browser reports oddly.
const { test, expect, screenRows, waitForScreen, cellColours } = require('./fixtures');
const { BLUE, GREY, pair, inMenu, inTest, open, highlighted, startTest, cellPoint } = require('./screens');

test('beside the screen: a heading, what to do, the pad line, the demo switch and the keys', async ({ page, site }) => {
  await open(page, site);
  await expect(page.locator('h1')).toBeVisible();
  const about = page.locator('#about');
  const text = await about.innerText();
  for (const words of [/gamepad/i, /demo stick/i, /arrow keys/i, /Enter/, /mouse/i, /Esc/])
    expect(text).toMatch(words);
  await expect(about.locator('#pad-status')).toHaveText('No gamepad connected');
  await expect(about.locator('#demo-stick')).toBeVisible();
  await expect(about.locator('#keys')).toBeVisible();
});

// The screen's size in CSS pixels for a window, and where the text goes.
const sizes = [
  { viewport: { width: 1000, height: 700 }, scale: 1, screen: [640, 400], beside: true },
  { viewport: { width: 1700, height: 1000 }, scale: 1, screen: [1280, 800], beside: true },
  { viewport: { width: 1700, height: 800 }, scale: 1, screen: [640, 400], beside: true },  // 800 rows do not fit
  { viewport: { width: 2700, height: 1400 }, scale: 1, screen: [1920, 1200], beside: true },
  { viewport: { width: 800, height: 900 }, scale: 1, screen: [640, 400], beside: false },
  { viewport: { width: 1000, height: 700 }, scale: 2, screen: [640, 400], beside: true },
  { viewport: { width: 1400, height: 1000 }, scale: 2, screen: [960, 600], beside: true },
];

test('the screen at the largest whole scale that fits, never over the text', async ({ browser, site }) => {
  for (const { viewport, scale, screen, beside } of sizes) {
    const what = `${viewport.width}x${viewport.height} at ${scale} device pixels a pixel`;
    const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    await page.goto(site);
    await waitForScreen(page, inMenu, 'the shell\'s menu');
    const canvas = await page.locator('#screen').boundingBox();
    const about = await page.locator('#about').boundingBox();
    expect([canvas.width, canvas.height], what).toEqual(screen);
    expect(canvas.x + canvas.width <= viewport.width && canvas.y + canvas.height <= viewport.height, what).toBe(true);
    // Beside it or under it, never over it.
    if (beside) expect(about.x, what).toBeGreaterThanOrEqual(canvas.x + canvas.width);
    else expect(about.y, what).toBeGreaterThanOrEqual(canvas.y + canvas.height);
    if (beside) expect(about.x + about.width, what).toBeLessThanOrEqual(viewport.width);
    expect(errors, what).toEqual([]);
    await context.close();
  }
});

test('the screen follows the window as it grows and shrinks', async ({ page, site }) => {
  await open(page, site);
  const size = async () => { const b = await page.locator('#screen').boundingBox(); return [b.width, b.height]; };
  expect(await size()).toEqual([640, 400]);
  await page.setViewportSize({ width: 1700, height: 1000 });
  await expect.poll(size).toEqual([1280, 800]);
  await page.setViewportSize({ width: 1000, height: 700 });
  await expect.poll(size).toEqual([640, 400]);
  // A click still lands on the cell under it at the new size.
  await page.setViewportSize({ width: 1700, height: 1000 });
  await expect.poll(size).toEqual([1280, 800]);
  await page.mouse.click(...await cellPoint(page, 30, 13));  // Quit
  await expect(page.locator('#ended')).toBeVisible();
});

test('screen-text carries the shading as blanks and the words as they are', async ({ page, site }) => {
  await open(page, site);
  const rows = await screenRows(page);
  // The backdrop is shaded on the canvas ...
  expect(await cellColours(page, [[5, 20]])).toEqual([pair(GREY, BLUE)]);
  // ... and blank in its text copy, around the menu's words.
  expect(rows.join('')).not.toMatch(/[░▒▓]/);
  expect(rows[20]).toBe(' '.repeat(80));
  expect(rows[10].slice(28, 42)).toBe(' Joystick test');
});

test('Esc or Quit ends the shell; "Start again", focused, starts it again', async ({ page, site }) => {
  await open(page, site);
  await expect.poll(() => highlighted(page)).toBe(1);
  await page.keyboard.press('Escape');
  const restart = page.locator('#restart');
  await expect(restart).toBeFocused();
  await expect(page.locator('#ended')).toContainText('status 0');
  await page.keyboard.press('Enter');
  await waitForScreen(page, inMenu, 'the shell again');
  await expect(page.locator('#ended')).toBeHidden();
  // The new shell takes keys: down to Quit, chosen with Enter.
  await expect.poll(() => highlighted(page)).toBe(1);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => highlighted(page)).toBe(3);
  await page.keyboard.press('Enter');
  await expect(restart).toBeFocused();
  // Keys pressed while no program runs are not kept for the next one.
  await restart.blur();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Escape');
  await restart.click();
  await waitForScreen(page, inMenu, 'the shell once more');
  await expect.poll(() => highlighted(page)).toBe(1);
  await expect(page.locator('#ended')).toBeHidden();
});

test('after a click on the demo switch keys go to the screen; switched off, the test finds no game port',
  async ({ page, site }) => {
    await open(page, site);
    await page.locator('#demo-stick').click();
    await expect(page.locator('#demo-stick')).not.toBeChecked();
    await startTest(page);
    // The notice the terminal shows without a stick, in its place and colours.
    const at = (rows, row, text) => rows[row].slice(14, 14 + text.length) === text;
    await waitForScreen(page, rows => at(rows, 9, 'This machine does not have a game port installed!') &&
      at(rows, 11, 'You cannot configure a joystick until you have') &&
      at(rows, 12, '      installed a game port and joystick.'), 'the no-port notice');
    expect(await cellColours(page, [[14, 9]])).toEqual([pair(0xFFFF55, BLUE)]);
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
    // Switched on again by a click, the demo stick is on the port.
    await page.locator('#demo-stick').click();
    await startTest(page);
    await waitForScreen(page, rows => inTest(rows) || rows[9].includes('Data file is missing'), 'the test');
  });

// Pads that the page cannot read: there is no pad, and nothing goes wrong.
const oddPads = {
  'a pad without axes or buttons': () => { navigator.getGamepads = () => [{ id: 'odd', connected: true, index: 0 }]; },
  'a pad whose axes and buttons are not arrays': () => {
    navigator.getGamepads = () => [{ id: 'odd', connected: true, index: 0, axes: 3, buttons: { 0: { pressed: true } } }];
  },
  'a getGamepads that throws': () => { navigator.getGamepads = () => { throw new Error('no pads for you'); }; },
  'a getGamepads that gives null': () => { navigator.getGamepads = () => null; },
};

for (const [name, script] of Object.entries(oddPads)) {
  test(`${name} is no pad`, async ({ page, site }) => {
    await page.addInitScript(script);
    await open(page, site, { demo: false });
    await startTest(page);
    await waitForScreen(page, rows => rows[9].includes('This machine does not have a game port installed!'),
      'the no-port notice');
    await expect(page.locator('#pad-status')).toHaveText('No gamepad connected');
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
  });
}

// What an idle page asks of the browser: the pads are asked for only while
// a program uses the game port, the browser's sampling of them is let rest
// once it has stopped, and a program waiting for a key is not woken.
test('the menu asks for no pads and is not woken; pads are let rest once the test has ended', async ({ page, site }) => {
  await page.addInitScript(() => {
    const ask = navigator.getGamepads;
    window.rfAsked = { pads: 0, rested: 0 };
    navigator.getGamepads = function () { ++window.rfAsked.pads; return ask.apply(this, arguments); };
    const remove = window.removeEventListener;
    window.removeEventListener = function (type) {
      if (String(type).startsWith('gamepad')) ++window.rfAsked.rested;
      return remove.apply(this, arguments);
    };
  });
  await open(page, site);
  const asked = () => page.evaluate(() => ({ ...window.rfAsked, waits: Module.rfWaits || 0 }));
  // A window of quiet in the menu, once the shell waits for a key.
  const quiet = async () => {
    await page.waitForFunction(() => Module.rfWake);
    const before = await asked();
    await page.waitForTimeout(2500);
    return [before, await asked()];
  };
  let [before, after] = await quiet();
  expect(after.pads, 'pads asked for in the menu').toBe(0);
  expect(after.waits - before.waits, 'the shell woken while waiting for a key').toBe(0);

  await startTest(page);
  await waitForScreen(page, r => r[9].includes('Data file is missing'), 'the data notice');
  await page.keyboard.press('Enter');
  await waitForScreen(page, inTest, 'the test window');
  await expect.poll(async () => (await asked()).pads, 'pads asked for in the test').toBeGreaterThan(0);
  expect((await asked()).rested).toBe(0);
  await page.keyboard.press('Escape');
  await waitForScreen(page, inMenu, 'the menu again');
  await expect.poll(async () => (await asked()).rested, 'the pad sampling let rest').toBe(1);
  [before, after] = await quiet();
  expect(after.pads - before.pads, 'pads asked for in the menu after the test').toBe(0);
  expect(after.waits - before.waits, 'the shell woken after the test').toBe(0);
});
