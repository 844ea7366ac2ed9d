// The demo stick in the page, doing what the programs ask as on the
// terminal: a setup left alone with it takes the centre, sweeps and, with
// nothing typed but Y, saves the full range; the report left to it is whole
// for both sticks.
const { test, expect, screenRows, waitForScreen } = require('./fixtures');
const { inMenu, open, highlighted } = require('./screens');

// The first 20 bytes of the options file as the page stored it (IndexedDB,
// the suite folder's store), as ten little-endian counts.
async function storedCalibration(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/rf');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
      const all = store.getAllKeys();
      all.onsuccess = () => {
        const key = all.result.find(k => String(k).toLowerCase() === '/rf/runeforg.opt');
        if (key === undefined) return resolve(null);
        const get = store.get(key);
        get.onsuccess = () => {
          const c = get.result.contents;
          const counts = [];
          for (let i = 0; i < 20; i += 2) counts.push((c[i] & 255) | (c[i + 1] & 255) << 8);
          resolve(counts);
        };
      };
    };
  }));
}

test('a setup left alone with the demo stick saves the full range on Y', async ({ page, site }) => {
  await open(page, site);
  await expect.poll(() => highlighted(page)).toBe(1);  // no options file yet: on the setup
  await page.keyboard.press('Enter');
  await waitForScreen(page, r => r.some(l => l.includes('Step 1 of 3')), 'setup, step 1');
  let refused = false;
  const names = new Set();
  const stepThree = async () => {
    const rows = await screenRows(page);
    if (rows.some(l => l.includes('(T)ry again'))) refused = true;
    return rows.some(l => l.includes('Step 3 of 3'));
  };
  // Step 1 ends at the demo's press at the centre, step 2 at its press of
  // button 1 back at the centre after two laps round the edge, about ten
  // seconds in.
  await expect.poll(stepThree, { timeout: 30000, message: 'step 3' }).toBe(true);
  expect(refused).toBe(false);
  // The check follows the demo through every direction.
  await expect.poll(async () => {
    const rows = await screenRows(page);
    names.add(rows[12].slice(25, 36).trim());
    return names.size;
  }, { timeout: 30000, intervals: [50], message: 'the directions in step 3' }).toBeGreaterThanOrEqual(9);
  await page.keyboard.press('y');
  await waitForScreen(page, inMenu, 'back in the menu');
  await expect.poll(() => highlighted(page)).toBe(0);
  await page.waitForFunction(() => Module.rfSaves > 0 && !Module.rfSavePending());
  expect(await storedCalibration(page)).toEqual([0, 125, 250, 375, 500, 0, 125, 250, 375, 500]);
});

test('the report left to the demo stick is whole for both sticks', async ({ page, site }) => {
  test.setTimeout(90000);
  await open(page, site);
  await expect.poll(() => highlighted(page)).toBe(1);
  await page.keyboard.press('ArrowDown');
  await expect.poll(() => highlighted(page)).toBe(2);
  await page.keyboard.press('Enter');
  const report = async (letter) => {
    await waitForScreen(page, r => r.some(l => l.includes('Measure a stick:')), 'the live view');
    await page.waitForTimeout(4000);  // the demo well into its own cycle
    await page.keyboard.press(letter);
    await waitForScreen(page, r => r.some(l => l.includes('Let go of the stick')), `the rest of stick ${letter}`);
    // 3 seconds of rest, two laps of about 2.4 seconds, the press.
    await expect.poll(async () => (await screenRows(page)).some(l => l.includes('At rest            mean')),
      { timeout: 30000, message: `the report of stick ${letter}` }).toBe(true);
    return (await screenRows(page)).join('\n');
  };
  for (const [letter, circularity] of [['a', /Circularity: 1(3[7-9]|4[01])%/], ['b', /Circularity: (9[7-9]|10[01])%/]]) {
    const shown = await report(letter);
    for (const missing of ['  - ', 'moved while', 'not measured', 'too small']) expect(shown).not.toContain(missing);
    expect(shown).toMatch(circularity);
    expect(shown).toContain('  suggested X');
    await page.keyboard.press('n');
  }
  await page.keyboard.press('Escape');
  await waitForScreen(page, inMenu, 'back in the menu');
});
