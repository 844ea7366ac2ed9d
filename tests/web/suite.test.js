// The suite in the page, as a person uses it: the shell's menu, the
// joystick test with a pad, and a setup whose options file outlives a reload.
const { test, expect, screenRows, waitForScreen, cellColours } = require('./fixtures');
const {
  YELLOW, BLUE, LIGHT_CYAN, CYAN, WHITE, GREY, BLACK, pair, inMenu, inTest, dataNotice, count, open, highlighted,
  startTest, cellPoint,
} = require('./screens');

test('the shell\'s menu, with the setup first while there is no options file', async ({ page, site }) => {
  await open(page, site);
  const rows = await screenRows(page);
  expect(rows[0].slice(0, 12)).toBe('  Rune-Forge');
  expect(rows[8].slice(28, 38)).toBe(' Utilities');
  expect(rows[24]).toContain('Up and Down choose, Enter starts, Esc quits');
  await expect.poll(() => highlighted(page)).toBe(1);
  // The hardware cursor, where the shell put it: the bottom right cell, in
  // that cell's foreground (black on the grey bar).
  const canvas = await page.locator('#screen').boundingBox();
  const cursor = await page.locator('#cursor').boundingBox();
  expect(Math.round((cursor.x - canvas.x) * 80 / canvas.width)).toBe(79);
  expect(Math.round((cursor.y - canvas.y) * 400 / canvas.height)).toBe(24 * 16 + 14);
  await expect(page.locator('#cursor')).toHaveCSS('background-color', 'rgb(0, 0, 0)');

  await page.keyboard.press('ArrowUp');
  await expect.poll(() => highlighted(page)).toBe(0);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => highlighted(page)).toBe(3);
  // Quit: the shell ends, and the page says so.
  await page.keyboard.press('Enter');
  await expect(page.locator('#ended')).toContainText('status 0');
});

test('the test window\'s texts and colours, the readout following a pad, and a key back to the menu',
  async ({ page, site }) => {
    await open(page, site);
    await startTest(page);
    await waitForScreen(page, dataNotice, 'data notice');
    await page.keyboard.press('Enter');
    await waitForScreen(page, inTest, 'test window');
    let rows = await screenRows(page);
    expect(rows[4].slice(19, 53)).toBe('╔' + '═'.repeat(32) + '╗');
    expect(rows[8].slice(33, 52)).toBe('Strange Directions?');
    expect(rows[9].slice(20, 51)).toBe(' Use joystick setup to correct.');
    expect(rows[10].slice(20, 52)).toBe('      Hit any key to Exit       ');

    // The heading's 'D', the hint's 'S', a count label, the cyan bar's 'H', the
    // frame's corner, the shadow beside and below the window, and the shell's
    // backdrop beyond it (light grey shading on blue).
    const colours = await cellColours(page, [[20, 5], [33, 8], [33, 6], [26, 10], [19, 4], [53, 8], [30, 12], [5, 20]]);
    expect(colours).toEqual([
      pair(YELLOW, BLUE), pair(YELLOW, BLUE), pair(LIGHT_CYAN, BLUE), pair(WHITE, CYAN), pair(YELLOW, BLUE),
      pair(BLACK, GREY), pair(BLACK, GREY), pair(GREY, BLUE),
    ]);

    // A pad: full right, then up-left with button 1 held.
    await page.evaluate(() => { window.rfPad.plug(); window.rfPad.set(1, 0, []); });
    await waitForScreen(page, r => count(r, 'X') === 'X:500' && count(r, 'Y') === 'Y:250' && r[7][28] === '>',
      'full right');
    await expect(page.locator('#pad-status')).toHaveText('Gamepad: Test pad (stand-in) (standard layout)');
    await expect(page.locator('#demo')).toBeHidden();
    rows = await screenRows(page);
    expect(rows[6].slice(44, 50)).toBe('1:Up  ');
    expect(rows[7].slice(44, 50)).toBe('2:Up  ');

    await page.evaluate(() => window.rfPad.set(-1, -1, [0]));
    await waitForScreen(page, r => count(r, 'X') === 'X:  0' && count(r, 'Y') === 'Y:  0' &&
      r[6].slice(20, 22) === '┌─' && r[6].slice(44, 50) === '1:Down', 'up-left, button 1');
    rows = await screenRows(page);
    expect(rows[7].slice(44, 50)).toBe('2:Up  ');
    expect(rows[7][28]).toBe(' ');  // the mark of full right is gone

    // Pulled out: the demo stick stands in while switched on; switched off,
    // the port reads empty.
    await page.evaluate(() => window.rfPad.unplug());
    await expect(page.locator('#pad-status')).toHaveText('No gamepad connected');
    await expect(page.locator('#demo')).toBeVisible();
    // Space on the focused switch turns it off and does not end the test.
    await page.locator('#demo-stick').focus();
    await page.keyboard.press(' ');
    await expect(page.locator('#demo-stick')).not.toBeChecked();
    await waitForScreen(page, r => count(r, 'X') === 'X: -1' && count(r, 'Y') === 'Y: -1' &&
      r[6].slice(44, 50) === '1:Down' && r[7].slice(44, 50) === '2:Down', 'no stick on the port');

    // Any key ends the test; the shell comes back on the test's item.
    await page.locator('#demo-stick').blur();
    await page.keyboard.press('ArrowLeft');
    await waitForScreen(page, inMenu, 'the menu again');
    await expect.poll(() => highlighted(page)).toBe(0);
  });

test('the joystick report shows a pad\'s right stick as stick B, its buttons 2 and 3 as buttons 3 and 4',
  async ({ page, site }) => {
    await open(page, site);
    await expect.poll(() => highlighted(page)).toBe(1);  // no options file yet: on the setup
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const live = r => r[2].includes('Joystick report') && r[4].slice(5, 12) === 'Stick A';
    await waitForScreen(page, live, 'the report\'s live view');
    await page.evaluate(() => { window.rfPad.plug(); window.rfPad.set(0, 0, [2], 1, -1); });
    await waitForScreen(page, r => r[4].slice(43, 64) === 'Stick B  X:500  Y:  0' &&
      r[4].slice(5, 26) === 'Stick A  X:250  Y:250' && r[16].includes('3:Down  4:Up'), 'the right stick as stick B');
    await page.evaluate(() => window.rfPad.set(-1, 0, [3], -1, 1));
    await waitForScreen(page, r => r[4].slice(43, 64) === 'Stick B  X:  0  Y:500' &&
      r[4].slice(5, 26) === 'Stick A  X:  0  Y:250' && r[16].includes('3:Up    4:Down'), 'moved, button 4');
    // Esc back to the menu, which stays on the report.
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
    await expect.poll(() => highlighted(page)).toBe(2);
  });

// A pad the browser has no standard mapping for: axes 2 and 3 are stick B
// only where it has exactly four; six in the kernel's order (a trigger, at
// rest fully out, on axis 2) leave stick B unplugged.  The report and the
// pad line name the pad, and the line says its layout is not known.
test('the joystick report takes stick B from a pad of another mapping only where it has four axes',
  async ({ page, site }) => {
    await open(page, site);
    await expect.poll(() => highlighted(page)).toBe(1);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    const live = r => r[2].includes('Joystick report') && r[4].slice(5, 12) === 'Stick A';
    await waitForScreen(page, live, 'the report\'s live view');
    await page.evaluate(() => { window.rfPad.plug(); window.rfPad.layout('', [0.5, 0, -1, 0, 0, -1]); });
    await waitForScreen(page, r => r[4].slice(5, 26) === 'Stick A  X:375  Y:250' &&
      r[5].slice(43, 59) === '(not plugged in)', 'six axes: stick B not plugged in');
    await expect(page.locator('#pad-status')).toHaveText(
      'Gamepad: Test pad (stand-in) (layout not known: stick A is its axes 0 and 1)');
    let rows = await screenRows(page);
    expect(rows[3].slice(4, 34)).toBe('Following: Test pad (stand-in)');
    await page.evaluate(() => window.rfPad.layout('', [0, 0, 1, -1]));
    await waitForScreen(page, r => r[4].slice(43, 64) === 'Stick B  X:500  Y:  0', 'four axes: stick B');
    await expect(page.locator('#pad-status')).toHaveText(
      'Gamepad: Test pad (stand-in) (layout not known: stick A is its axes 0 and 1, stick B its axes 2 and 3)');
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
  });

test('the demo stick moves the readout while no pad is connected', async ({ page, site }) => {
  await open(page, site);
  await startTest(page);
  await waitForScreen(page, dataNotice);
  await page.keyboard.press('Enter');
  await waitForScreen(page, inTest);
  const seen = new Set();
  await expect.poll(async () => {
    const r = await screenRows(page);
    seen.add(count(r, 'X') + count(r, 'Y'));
    return seen.size;
  }, { timeout: 10000 }).toBeGreaterThan(3);
});

test('without a pad or the demo stick the no-port notice shows, then the shell', async ({ page, site }) => {
  await open(page, site, { demo: false });
  await startTest(page);
  await waitForScreen(page, rows => rows[9].includes('This machine does not have a game port installed!'));
  await page.keyboard.press('Escape');
  await waitForScreen(page, inMenu, 'the menu again');
});

test('a setup run, its options file kept over a reload', async ({ page, site }) => {
  await open(page, site);
  await page.evaluate(() => { window.rfPad.plug(); window.rfPad.set(0, 0, []); });
  await expect.poll(() => highlighted(page)).toBe(1);
  await page.keyboard.press('Enter');
  await waitForScreen(page, r => r.some(l => l.includes('Step 1 of 3')), 'setup, step 1');
  await page.keyboard.press('Enter');
  await waitForScreen(page, r => r.some(l => l.includes('Step 2 of 3')), 'step 2');
  for (const [x, y] of [[-1, -1], [1, 1], [0, 0]]) {
    await page.evaluate(([x, y]) => window.rfPad.set(x, y, []), [x, y]);
    await page.waitForTimeout(150);
  }
  await waitForScreen(page, r => r.some(l => l.includes('lowest   0   highest 500')), 'the whole range');
  // Button 1 on the pad, pressed and let go, takes the range.
  await page.evaluate(() => window.rfPad.set(0, 0, [0]));
  await page.waitForTimeout(200);
  await page.evaluate(() => window.rfPad.set(0, 0, []));
  await waitForScreen(page, r => r.some(l => l.includes('Step 3 of 3')), 'step 3');
  // The mouse pointer shows here: the driver's text cursor turns the blank
  // cell under it from blue to brown.
  const box = await page.locator('#screen').boundingBox();
  const point = (column, row) => [box.x + (column + 0.5) * box.width / 80, box.y + (row + 0.5) * box.height / 25];
  expect(await cellColours(page, [[60, 13]])).toEqual([[BLUE]]);
  await page.mouse.move(...point(60, 13));
  await expect.poll(() => cellColours(page, [[60, 13]])).toEqual([[0xAA5500]]);
  // "(Y)es" answered with a click on its Y.
  const rows = await screenRows(page);
  const row = rows.findIndex(l => l.includes('(Y)es'));
  const column = rows[row].indexOf('(Y)es') + 1;
  await page.mouse.click(...point(column, row));
  await waitForScreen(page, inMenu, 'back in the menu');
  await expect.poll(() => highlighted(page)).toBe(0);
  await page.waitForFunction(() => Module.rfSaves > 0 && !Module.rfSavePending());

  await page.reload();
  await waitForScreen(page, inMenu, 'the menu after the reload');
  await expect.poll(() => highlighted(page)).toBe(0);  // the options file is there: the test first
  await page.keyboard.press('Enter');
  await waitForScreen(page, inTest, 'the test, with no data notice');
});

test('the shell and the test replace each other again and again', async ({ page, site }) => {
  await open(page, site);
  for (let i = 0; i < 6; ++i) {
    await startTest(page);
    await waitForScreen(page, r => dataNotice(r) || inTest(r));
    if (dataNotice(await screenRows(page))) {
      await page.keyboard.press('Enter');
      await waitForScreen(page, inTest);
    }
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu);
  }
});

// The click that starts the test is over before the test starts: its data
// notice waits for an answer of its own, a key or another click.
for (const answer of ['key', 'click']) {
  test(`a click on "Joystick test" shows the data notice until a ${answer} answers it`, async ({ page, site }) => {
    await open(page, site);
    await expect.poll(() => highlighted(page)).toBe(1);
    await page.mouse.click(...await cellPoint(page, 30, 10));
    await waitForScreen(page, dataNotice, 'the data notice');
    // The notice is still there once the test has waited, and once it has
    // been woken by the mouse moving and waits again.
    await page.waitForFunction(() => Module.rfWake);
    expect(dataNotice(await screenRows(page)), 'the notice once the test waits').toBe(true);
    const waits = await page.evaluate(() => Module.rfWaits);
    await page.mouse.move(...await cellPoint(page, 60, 8));
    await page.waitForFunction(w => Module.rfWaits > w && Module.rfWake, waits);
    expect(dataNotice(await screenRows(page)), 'the notice after the pointer moved').toBe(true);
    if (answer === 'key') await page.keyboard.press('Enter');
    else await page.mouse.click(...await cellPoint(page, 60, 8));
    await waitForScreen(page, inTest, 'the test window');
  });
}
