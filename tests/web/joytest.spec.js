// The joystick test in the page: its notices, its window's texts and
// colours, the readout following a pad, and a key ending it.
const { test, expect, screenRows, waitForScreen, cellColours } = require('./fixtures');

const YELLOW = 0xFFFF55, BLUE = 0x0000AA, LIGHT_CYAN = 0x55FFFF, CYAN = 0x00AAAA, WHITE = 0xFFFFFF,
  GREY = 0xAAAAAA, BLACK = 0x000000;

async function open(page, site, { demo = true } = {}) {
  if (!demo) await page.addInitScript(() => localStorage.setItem('rf-demo-stick', 'off'));
  await page.goto(site);
}

// The cell's character as the page's text copy shows it.
const at = (rows, column, row) => rows[row][column];

test('without a pad or the demo stick the no-port notice shows', async ({ page, site }) => {
  await open(page, site, { demo: false });
  await waitForScreen(page, rows => rows[9].includes('This machine does not have a game port installed!'));
  await expect(page.locator('#pad-status')).toHaveText('No gamepad connected');
  await expect(page.locator('#demo')).toBeVisible();
});

test('the test window in its texts and colours, then the readout following the pad', async ({ page, site }) => {
  await open(page, site);
  await waitForScreen(page, rows => rows[9].includes('The joystick Data file is missing!'), 'data notice');
  await page.keyboard.press('Enter');
  await waitForScreen(page, rows => rows[5].slice(20, 52) === 'Direction    Position   Buttons ', 'test window');
  const rows = await screenRows(page);
  expect(rows[8].slice(33, 52)).toBe('Strange Directions?');
  expect(rows[9].slice(20, 51)).toBe(' Use joystick setup to correct.');
  expect(rows[10].slice(20, 52)).toBe('      Hit any key to Exit       ');
  expect(rows[4].slice(19, 53)).toBe('╔' + '═'.repeat(32) + '╗');

  // The heading's 'D', the hint's 'S', a count label, the cyan bar's 'H',
  // the frame's corner, the shadow beside and below the window, and the
  // black screen beyond it.
  const colours = await cellColours(page, [[20, 5], [33, 8], [33, 6], [26, 10], [19, 4], [53, 8], [30, 12], [10, 12]]);
  const pair = (a, b) => [a, b].sort((x, y) => x - y);
  expect(colours).toEqual([
    pair(YELLOW, BLUE), pair(YELLOW, BLUE), pair(LIGHT_CYAN, BLUE), pair(WHITE, CYAN), pair(YELLOW, BLUE),
    [GREY], [GREY], [BLACK],
  ]);

  // A pad: full right, then up-left with button 1 held.
  await page.evaluate(() => { window.rfPad.plug(); window.rfPad.set(1, 0, []); });
  await waitForScreen(page, r => r[6].slice(33, 38) === 'X:500' && r[7].slice(33, 38) === 'Y:250' && at(r, 28, 7) === '>',
    'full right');
  await expect(page.locator('#pad-status')).toHaveText('Gamepad: Test pad (stand-in)');
  await expect(page.locator('#demo')).toBeHidden();
  let r = await screenRows(page);
  expect(r[6].slice(44, 50)).toBe('1:Up  ');
  expect(r[7].slice(44, 50)).toBe('2:Up  ');

  await page.evaluate(() => window.rfPad.set(-1, -1, [0]));
  await waitForScreen(page, r => r[6].slice(33, 38) === 'X:  0' && r[7].slice(33, 38) === 'Y:  0' &&
    r[6].slice(20, 22) === '┌─' && r[6].slice(44, 50) === '1:Down', 'up-left, button 1');
  r = await screenRows(page);
  expect(r[7].slice(44, 50)).toBe('2:Up  ');
  expect(at(r, 28, 7)).toBe(' ');  // the mark of full right is gone

  // The pad pulled out: the demo stick takes over while switched on, and
  // switched off the port reads empty.
  await page.evaluate(() => window.rfPad.unplug());
  await expect(page.locator('#pad-status')).toHaveText('No gamepad connected');
  await expect(page.locator('#demo')).toBeVisible();
  await page.locator('#demo-stick').uncheck();
  await waitForScreen(page, r => r[6].slice(33, 38) === 'X: -1' && r[7].slice(33, 38) === 'Y: -1' &&
    r[6].slice(44, 50) === '1:Down' && r[7].slice(44, 50) === '2:Down', 'no stick on the port');
});

test('a key ends the test and hands over to the shell', async ({ page, site }) => {
  await open(page, site);
  await waitForScreen(page, rows => rows[9].includes('The joystick Data file is missing!'));
  await page.keyboard.press('x');
  await waitForScreen(page, rows => rows[5].includes('Direction'));
  await page.keyboard.press('ArrowDown');
  await waitForScreen(page, rows => !rows[5].includes('Direction'), 'window closed');
  await expect(page.locator('#ended')).toContainText('status 255');
});
