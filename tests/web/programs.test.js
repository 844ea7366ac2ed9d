// Programs compiled into one page keep their variables apart, as on DOS.
const { test, expect } = require('./fixtures');

test('each program starts on the modules\' variables as loaded, and a caller gets its own back', async ({ page, testSite }) => {
  const lines = [];
  page.on('console', m => { if (m.type() === 'log') lines.push(m.text()); });
  await page.goto(testSite + 'programs_page/');
  await expect.poll(() => lines.some(l => l.startsWith('programs: ')), { timeout: 20000 }).toBe(true);
  expect(lines).toEqual([
    'parent win_depth=0 mouse_bounds[2]=639',
    'child win_depth=0 mouse_bounds[2]=639',
    'parent child status=3',
    'parent after win_depth=5 mouse_bounds[2]=77',
    'next win_depth=0 mouse_bounds[2]=639',
    'programs: done',
  ]);
});
