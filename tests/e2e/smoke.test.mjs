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
    const response = await page.goto(`${server.baseUrl}/application/${app}`);
    assert.equal(response.status(), 200);
    await page.waitForLoadState('networkidle');
    assert.ok((await page.title()).length > 0);
    assert.deepEqual(errors, []);
    await page.close();
  });
}
