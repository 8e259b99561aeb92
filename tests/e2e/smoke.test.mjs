// Every browser application loads from the real server and says which one it is.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix } from './lib/server.mjs';
import { launchBrowser } from './lib/browser.mjs';

let server;
let browser;

before(async () => {
  server = await startValdrix({ name: 'smoke' });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

for (const app of ['borne', 'acces', 'serveurweb', 'planning', 'abonnement']) {
  test(`the ${app} application loads`, async () => {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // The application's own files (not its commands), as the browser asked for them.
    const own = [];
    page.on('response', (r) => {
      const path = new URL(r.url()).pathname.toLowerCase();
      if (path.startsWith(`/application/${app}/`) && /\.[a-z0-9]+$/.test(path)) own.push(r);
    });
    const response = await page.goto(`${server.baseUrl}/application/${app}`);
    assert.equal(response.status(), 200);
    await page.waitForLoadState('networkidle');
    assert.ok((await page.title()).length > 0);
    assert.deepEqual(errors, []);
    assert.deepEqual(own.filter((r) => r.status() >= 400).map((r) => `${r.status()} ${r.url()}`), []);

    // Every module is fetched under the bundles' version, so a new start page never runs with
    // modules kept from an earlier one, and every module but the page's own script is announced
    // so that the browser fetches them side by side.
    const modules = own.map((r) => new URL(r.url())).filter((u) => u.pathname.endsWith('.js'));
    assert.ok(modules.length >= 3, `${modules.length} modules`);
    const versions = new Set(modules.map((u) => u.search));
    assert.equal(versions.size, 1, [...versions].join(' '));
    assert.match([...versions][0], /^\?v=[0-9a-f]{12}$/);
    const announced = await page.$$eval('link[rel="modulepreload"]', (links) => links.map((l) => l.href));
    const script = await page.$eval('script[type="module"]', (s) => s.src);
    const fetched = [...new Set(modules.map((u) => u.href))].filter((h) => h !== script);
    assert.deepEqual(fetched.sort(), [...announced].sort());
    await page.close();
  });
}
