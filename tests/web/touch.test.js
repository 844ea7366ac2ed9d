// A phone: a tap is a click, and the keys under the screen stand in for a
// keyboard, with the letters the screen offers.
const { test, expect, screenRows, waitForScreen } = require('./fixtures');
const { inMenu, dataNotice, inTest, highlighted, cellPoint } = require('./screens');

// A tablet: its screen pixel-exact, so that the highlight's colours can be read.
test.use({ viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });

const key = (page, name) => page.locator(`#keypad button[data-key="${name}"]`);
const letters = page => page.locator('#keypad button.letter').allTextContents();

test('a tap on a menu item starts it; the keys under the screen answer the notice and end the test', async ({ page, site }) => {
  await page.goto(site);
  await waitForScreen(page, inMenu, 'the shell\'s menu');
  await expect(page.locator('#keypad')).toBeVisible();
  expect(await letters(page), 'letters on the menu').toEqual([]);
  await page.touchscreen.tap(...await cellPoint(page, 30, 10));  // Joystick test
  await waitForScreen(page, dataNotice, 'the data notice');
  await key(page, 'Enter').tap();
  await waitForScreen(page, inTest, 'the test');
  await key(page, 'Escape').tap();
  await waitForScreen(page, inMenu, 'the menu again');
  await expect.poll(() => highlighted(page)).toBe(0);
});

test('the report\'s letters offered as keys, each one press; the focus stays on the screen', async ({ page, site }) => {
  await page.goto(site);
  await waitForScreen(page, inMenu, 'the shell\'s menu');
  await page.locator('#screen').focus();
  const taken = () => page.evaluate(() => Module.rfKeysTaken || 0);
  // Down once: the report.
  let before = await taken();
  await key(page, 'ArrowDown').tap();
  await expect.poll(() => highlighted(page)).toBe(2);
  expect(await taken() - before, 'one tap, one key').toBe(1);
  await key(page, 'Enter').tap();
  await waitForScreen(page, r => r[2].includes('Joystick report'), 'the report');
  const offered = [];
  for (const l of (await screenRows(page)).join('\n').matchAll(/\(([A-Za-z0-9])\)/g))
    if (!offered.includes(l[1].toUpperCase())) offered.push(l[1].toUpperCase());
  expect(offered.length, 'the report offers letters').toBeGreaterThan(0);
  await expect.poll(() => letters(page)).toEqual(offered);
  await expect(page.locator('#screen')).toBeFocused();
  // (A): stick A measured, its sweep ended by Enter; the report's own
  // letters take the place of the live view's.
  before = await taken();
  await page.locator('#keypad button.letter', { hasText: 'A' }).tap();
  expect(await taken() - before, 'one tap, one key').toBe(1);
  await waitForScreen(page, r => r.some(l => l.includes('Move the stick round its edge')), 'the sweep');
  await key(page, 'Enter').tap();
  await expect.poll(() => letters(page)).toContain('W');
  // (W)rite, and Enter in the file dialog: written, and offered for download.
  await page.locator('#keypad button.letter', { hasText: 'W' }).tap();
  await waitForScreen(page, r => r.some(l => l.includes('Write the report to:')), 'the file dialog');
  await key(page, 'Enter').tap();
  await waitForScreen(page, r => r.some(l => l.includes('Written to JOYSTAT.TXT')), 'written');
  await expect(page.getByRole('button', { name: 'Download JOYSTAT.TXT' })).toBeVisible();
  await expect(page.locator('#screen')).toBeFocused();
});
