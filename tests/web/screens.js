// What the page's tests look for on the suite's screens, and the steps they
// share: opening the page at the shell's menu and starting the test from it.
const { expect, screenRows, waitForScreen, cellColours } = require('./fixtures');

const YELLOW = 0xFFFF55, BLUE = 0x0000AA, LIGHT_CYAN = 0x55FFFF, CYAN = 0x00AAAA, WHITE = 0xFFFFFF,
  GREY = 0xAAAAAA, BLACK = 0x000000;
const pair = (a, b) => [a, b].sort((x, y) => x - y);

const MENU = ' Joystick test';
const inMenu = rows => rows[10].slice(28, 52) === MENU + ' '.repeat(24 - MENU.length) &&
  rows[11].includes(' Joystick setup') && rows[12].includes(' Joystick report') && rows[13].includes(' Quit');
const inTest = rows => rows[5].slice(20, 52) === 'Direction    Position   Buttons ';
const dataNotice = rows => rows[9].includes('The joystick Data file is missing!');
const count = (rows, axis) => rows[axis === 'X' ? 6 : 7].slice(33, 38);

async function open(page, site, { demo = true } = {}) {
  if (!demo) await page.addInitScript(() => localStorage.setItem('rf-demo-stick', 'off'));
  await page.goto(site);
  await waitForScreen(page, inMenu, 'the shell\'s menu');
}

// The menu row that is highlighted (the bar's bright white on grey), 0-based.
async function highlighted(page) {
  const colours = await cellColours(page, [[30, 10], [30, 11], [30, 12], [30, 13]]);
  return colours.findIndex(c => JSON.stringify(c) === JSON.stringify(pair(WHITE, GREY)));
}

async function startTest(page) {
  await expect.poll(() => highlighted(page)).toBeGreaterThanOrEqual(0);  // the bar is drawn
  if (await highlighted(page) !== 0) await page.keyboard.press('ArrowUp');
  await expect.poll(() => highlighted(page)).toBe(0);
  await page.keyboard.press('Enter');
}

// The page coordinates of the middle of a cell.
async function cellPoint(page, column, row) {
  const box = await page.locator('#screen').boundingBox();
  return [box.x + (column + 0.5) * box.width / 80, box.y + (row + 0.5) * box.height / 25];
}

module.exports = {
  YELLOW, BLUE, LIGHT_CYAN, CYAN, WHITE, GREY, BLACK, pair,
  inMenu, inTest, dataNotice, count, open, highlighted, startTest, cellPoint,
};
