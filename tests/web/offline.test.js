// The page without a network once it has been visited, installable, and
// replaced by a new release; and the tarball as its README.txt says to
// serve it.
const { test, expect, waitForScreen } = require('./fixtures');
const { serve } = require('./server');
const { inMenu, inTest, dataNotice, startTest } = require('./screens');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawn } = require('child_process');

const siteDir = path.resolve(process.env.RF_WEB_DIR || path.join(__dirname, '..', '..', 'build', 'web'));
const stop = server => { server.closeAllConnections(); return new Promise(resolve => server.close(resolve)); };

function copySite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rf-page-'));
  for (const name of fs.readdirSync(siteDir)) fs.copyFileSync(path.join(siteDir, name), path.join(dir, name));
  return dir;
}

test('after one visit the page loads and runs the test and the setup with the server gone', async ({ page }) => {
  const dir = copySite();
  let server = await serve(dir);
  const port = server.address().port, url = `http://127.0.0.1:${port}/`;
  try {
    await page.goto(url);
    await waitForScreen(page, inMenu, 'the shell\'s menu');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    // Installable: the manifest names the page, its colour and its icons,
    // which are images of their sizes.
    const manifest = await page.evaluate(async () => {
      const href = document.querySelector('link[rel="manifest"]').href;
      const m = await (await fetch(href)).json();
      const sizes = [];
      for (const i of m.icons) {
        const img = new Image();
        img.src = new URL(i.src, href).href;
        await img.decode();
        sizes.push([i.sizes, `${img.naturalWidth}x${img.naturalHeight}`]);
      }
      return { name: m.name, start: m.start_url, display: m.display, theme: m.theme_color, sizes };
    });
    expect(manifest).toEqual({ name: 'Rune-Forge joystick suite', start: './', display: 'standalone', theme: '#0000aa',
      sizes: [['192x192', '192x192'], ['512x512', '512x512']] });

    await stop(server);
    await page.reload();
    await waitForScreen(page, inMenu, 'the menu with the server gone');
    expect(await page.evaluate(() => fetch('index.html?x').then(r => r.ok, () => false)), 'served from the cache').toBe(true);
    await startTest(page);
    await waitForScreen(page, dataNotice, 'the data notice');
    await page.keyboard.press('Enter');
    await waitForScreen(page, inTest, 'the test');
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu again');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await waitForScreen(page, r => r.some(l => l.includes('Step 1 of 3')), 'the setup');
    await page.keyboard.press('Escape');
    await waitForScreen(page, inMenu, 'the menu after the setup');

    // A new release on the same address: its worker replaces the cached
    // files, and the old cache goes.
    const oldCaches = await page.evaluate(() => caches.keys());
    expect(oldCaches.length).toBe(1);
    const html = path.join(dir, 'index.html');
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('</title>', ', the next release</title>'));
    fs.writeFileSync(path.join(dir, 'sw.js'),
      fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').replace(/const CACHE = [^;]*;/, "const CACHE = 'rf-page-next';"));
    server = await serve(dir, port);
    await page.evaluate(async () => {
      const changed = new Promise(resolve => navigator.serviceWorker.addEventListener('controllerchange', resolve));
      await (await navigator.serviceWorker.getRegistration()).update();
      await changed;
    });
    await page.reload();
    await waitForScreen(page, inMenu, 'the next release\'s menu');
    expect(await page.evaluate(() => caches.keys())).toEqual(['rf-page-next']);
    expect(await page.title()).toContain('the next release');
  } finally {
    await stop(server);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the tarball holds the page, its worker, manifest and icons; its README\'s command serves it', async ({ page }) => {
  const tarball = process.env.RF_WEB_TARBALL ||
    fs.readdirSync(path.join(__dirname, '..', '..', 'build', 'web-build')).filter(n => /^runeforge-web-.*\.tar\.gz$/.test(n))
      .map(n => path.join(__dirname, '..', '..', 'build', 'web-build', n))[0];
  const version = /runeforge-web-(.+)\.tar\.gz$/.exec(tarball)[1];
  const top = `runeforge-web-${version}`;
  const listed = execFileSync('tar', ['tzf', tarball]).toString().trim().split('\n').sort();
  expect(listed).toEqual([`${top}/`, ...['LICENSE', 'README.txt', 'icon-192.png', 'icon-512.png', 'index.html', 'index.js',
    'index.wasm', 'manifest.webmanifest', 'sw.js'].map(n => `${top}/${n}`)]);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rf-tarball-'));
  let server;
  try {
    execFileSync('tar', ['xzf', tarball, '-C', dir]);
    const readme = fs.readFileSync(path.join(dir, top, 'README.txt'), 'utf8');
    expect(readme.split('\n')[0]).toBe(`The Rune-Forge joystick suite as a web page, version ${version}`);
    for (const words of [/joystick test/, /joystick setup/, /joystick report/]) expect(readme).toMatch(words);
    // The command as it stands, run where the tarball was unpacked.
    const command = readme.split('\n').find(l => /^ {4}\S/.test(l)).trim();
    const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(readme)[0];
    server = spawn('sh', ['-c', `exec ${command}`], { cwd: dir, stdio: 'ignore' });
    await expect.poll(() => fetch(address).then(r => r.status, () => 0), { timeout: 10000 }).toBe(200);
    await page.goto(address);
    await waitForScreen(page, inMenu, 'the menu from the README\'s server');
  } finally {
    if (server) server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
