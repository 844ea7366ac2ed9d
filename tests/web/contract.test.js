// The platform contract on the web side, in the browser: every case holds.
const { test, expect } = require('./fixtures');

test('the web side keeps the platform contract', async ({ page, testSite }) => {
  // As the contract asks: no game port answers, so no demo stick either.
  await page.addInitScript(() => localStorage.setItem('rf-demo-stick', 'off'));
  const lines = [];
  page.on('console', m => { if (m.type() === 'log') lines.push(m.text()); });
  await page.goto(testSite + 'contract_page/');
  await expect.poll(() => lines.some(l => l.startsWith('contract: ')), { timeout: 30000 }).toBe(true);
  const summary = lines.find(l => l.startsWith('contract: '));
  const cases = Number(summary.match(/^contract: (\d+) cases/)[1]);
  expect(cases).toBeGreaterThan(20);
  const results = lines.filter(l => l.startsWith('ok ') || l.startsWith('FAILED '));
  expect(results.length).toBe(cases);
  expect(results.filter(l => l.startsWith('FAILED '))).toEqual([]);
  expect(summary).toBe(`contract: ${cases} cases, 0 failed`);
});
