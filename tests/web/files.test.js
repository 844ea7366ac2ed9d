// The programs' files in the person's hands: the report written and
// downloaded, the stored files listed, and a calibration file brought in.
const { test, expect, waitForScreen } = require('./fixtures');
const { inMenu, open } = require('./screens');

const shows = (page, text, what) => waitForScreen(page, r => r.some(l => l.includes(text)), what || text);

test('the report written by (W)rite is offered for download, byte for byte, and listed with the stored files',
  async ({ page, site }) => {
    await open(page, site);
    await expect(page.locator('#stored')).toContainText('None yet');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await shows(page, '(A)', 'the report');
    await page.keyboard.press('a');
    await shows(page, 'Move the stick round its edge');
    await page.keyboard.press('Enter');
    await shows(page, '(W)rite');
    await expect(page.getByRole('button', { name: /^Download / })).toHaveCount(0);
    await page.keyboard.press('w');
    await shows(page, 'Write the report to:');
    await page.keyboard.press('Enter');
    await shows(page, 'Written to JOYSTAT.TXT');
    const button = page.getByRole('button', { name: 'Download JOYSTAT.TXT' });
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    expect(download.suggestedFilename()).toBe('JOYSTAT.TXT');
    const fs = require('fs');
    const got = fs.readFileSync(await download.path());
    const stored = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/rf/JOYSTAT.TXT'))));
    expect(got.equals(stored)).toBe(true);
    expect(got.toString('latin1')).toContain('calibration');
    // The list: the report with its size; the programs' own files are not the person's.
    await expect(page.locator('#stored')).toContainText(`JOYSTAT.TXT, ${stored.length} bytes`);
    await expect(page.locator('#stored')).not.toContainText('EXE');
    // The click left the keys with the screen: Esc leaves the report.
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
  });

// An upload of `size` bytes (or none): taken as runeforg.opt, or refused
// with a message that says why and leaves what is stored as it was.
const uploads = [
  { what: 'the whole record', size: 492, taken: true },
  { what: 'the calibration alone', size: 20, taken: true },
  { what: 'one byte short of the calibration', size: 19, taken: false, says: /19 bytes.*20 to 492/ },
  { what: 'one byte past the record', size: 493, taken: false, says: /493 bytes.*20 to 492/ },
  { what: 'an empty file', size: 0, taken: false, says: /0 bytes/ },
];

test('a calibration file of 20 to 492 bytes is taken as runeforg.opt; any other is refused and changes nothing',
  async ({ page, site }) => {
    await open(page, site);
    const stored = () => page.evaluate(() => {
      const names = FS.readdir('/rf').filter(n => n.toLowerCase() === 'runeforg.opt');
      return names.map(n => [n, Array.from(FS.readFile('/rf/' + n))]);
    });
    await page.evaluate(() => FS.writeFile('/rf/runeforg.opt', new Uint8Array(22).fill(7)));
    for (const { what, size, taken, says } of uploads) {
      const data = Buffer.alloc(size, size & 0xFF);
      await page.locator('#upload').setInputFiles({ name: 'calibration.opt', mimeType: 'application/octet-stream', buffer: data });
      const status = page.locator('#upload-status');
      if (taken) {
        await expect(status, what).toContainText('now runeforg.opt');
        await expect(status, what).not.toHaveClass(/error/);
        expect(await stored(), what).toEqual([['runeforg.opt', Array.from(data)]]);
        await page.waitForFunction(() => !Module.rfSavePending());
      } else {
        await expect(status, what).toHaveText(says);
        await expect(status, what).toContainText('Nothing was changed');
        await expect(status, what).toHaveClass(/error/);
        expect(await stored(), what).toEqual([['runeforg.opt', Array.from(Buffer.alloc(20, 20))]]);
      }
      if (size === 492) await page.evaluate(() => FS.writeFile('/rf/runeforg.opt', new Uint8Array(20).fill(20)));
    }
    // No file at all (the choice cancelled).
    await page.locator('#upload').dispatchEvent('change');
    await expect(page.locator('#upload-status')).toHaveText('No file was chosen. Nothing was changed.');
    expect(await stored()).toEqual([['runeforg.opt', Array.from(Buffer.alloc(20, 20))]]);
    // Kept over a reload: the browser's storage has it, and the report reads it.
    await page.reload();
    await waitForScreen(page, inMenu, 'the menu after the reload');
    expect(await stored()).toEqual([['runeforg.opt', Array.from(Buffer.alloc(20, 20))]]);
    // The menu on the test now that there is an options file; down twice to the report.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await shows(page, 'RUNEFORG.OPT', 'the report reading the saved calibration');
  });
