// Which keys are the browser's and which the program's, and the way to the
// page's own controls from the keyboard.
const { test, expect, waitForScreen } = require('./fixtures');
const { inMenu, open, highlighted } = require('./screens');

// Each key, pressed while the screen has the focus: whether the page keeps
// it from the browser (and hands it to the program).
const keys = [
  ['F5', false], ['F11', false], ['F12', false], ['Shift+F5', false],
  ['Control+r', false], ['Control+l', false], ['Control+t', false], ['Control+w', false], ['Control+Shift+I', false],
  ['Control+Equal', false], ['Control+Minus', false], ['Control+0', false], ['Control+Tab', false],
  ['Control+ArrowDown', false], ['Control+Enter', false], ['Meta+r', false], ['Meta+ArrowUp', false],
  ['Control+Alt+q', false],
  ['Home', true], ['End', true], ['Backspace', true], ['Delete', true], ['Tab', true], ['Shift+Tab', true],
  ['a', true], ['Shift+Y', true], ['7', true], ['Alt+x', true], ['F1', true], ['F2', true], ['F10', true],
  ['PageDown', true], ['ArrowLeft', true], ['ArrowRight', true],
];

test('the browser keeps F5, F11, F12 and every key with Ctrl or Meta; the program gets the rest', async ({ page, site }) => {
  await open(page, site);
  await expect.poll(() => highlighted(page)).toBe(1);
  await page.evaluate(() => {
    window.rfSeen = [];
    window.addEventListener('keydown', e => window.rfSeen.push(e.defaultPrevented));
  });
  const taken = () => page.evaluate(() => Module.rfKeysTaken || 0);
  for (const [key, program] of keys) {
    const before = await taken();
    await page.keyboard.press(key);
    const prevented = await page.evaluate(() => window.rfSeen[window.rfSeen.length - 1]);
    expect(prevented, `${key}: kept from the browser`).toBe(program);
    expect(await taken() - before, `${key}: given to the program`).toBe(program ? 1 : 0);
  }
  // None of the browser's keys moved the menu; the arrows, Esc and Enter
  // still do.
  await page.keyboard.press('ArrowUp');
  await expect.poll(() => highlighted(page)).toBe(0);
  await page.keyboard.press('Escape');
  await expect(page.locator('#ended')).toBeVisible();
});

test('the skip link leads to the page\'s controls, whose keys are their own; a click gives the screen its keys back',
  async ({ page, site }) => {
    await open(page, site);
    await expect.poll(() => highlighted(page)).toBe(1);
    // The first thing a keyboard reaches coming from the browser's own bar.
    const first = await page.evaluate(() => {
      const all = [...document.querySelectorAll('a[href], button, input, canvas[tabindex], [tabindex="0"]')];
      return all.filter(e => e.tabIndex >= 0)[0].textContent;
    });
    expect(first).toMatch(/skip/i);
    const skip = page.getByRole('link', { name: /skip/i });
    await skip.focus();
    await expect(skip).toBeInViewport();
    await page.keyboard.press('Enter');
    await expect(page.locator('#about')).toBeFocused();
    const taken = await page.evaluate(() => Module.rfKeysTaken || 0);
    // Tab walks the controls, Space turns the demo switch: the browser's doing.
    await page.keyboard.press('Tab');
    await expect(page.locator('#demo-stick')).toBeFocused();
    await page.keyboard.press(' ');
    await expect(page.locator('#demo-stick')).not.toBeChecked();
    await page.keyboard.press('Tab');
    await expect(page.locator('#keypad-switch')).toBeFocused();
    await page.keyboard.press('ArrowDown');
    expect(await page.evaluate(() => Module.rfKeysTaken || 0), 'keys on the controls given to the program').toBe(taken);
    await expect.poll(() => highlighted(page)).toBe(1);
    // A click on the screen, and its keys are the program's again.
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.click(box.x + 5, box.y + 5);  // on the title row
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => highlighted(page)).toBe(0);
    await waitForScreen(page, inMenu, 'the menu');
  });
