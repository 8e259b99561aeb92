// Debian's Chromium driven by Playwright. The flags keep it off the network (this machine has
// none) and let it run as root in a container.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'valdrix-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  return {
    context,
    async newPage() { return context.newPage(); },
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A new page of `browser` at `width` × `height` whose uncaught errors go into `errors`, and its
// console's errors too unless `consoleErrors` is false (a test that cuts the server on purpose
// expects the browser to complain of the lost connection). With `consoleErrorsFrom`, only those
// raised while the page shows an address beginning with it: another site's page (the payment
// gateway's) is not ours to judge.
export async function openPage(browser, { width, height }, errors, { consoleErrors = true, consoleErrorsFrom = '' } = {}) {
  const page = await browser.newPage();
  await page.setViewportSize({ width, height });
  page.on('pageerror', (e) => errors.push(e.message));
  if (consoleErrors) {
    page.on('console', (m) => {
      if (m.type() === 'error' && page.url().startsWith(consoleErrorsFrom)) errors.push(m.text());
    });
  }
  return page;
}

// A kiosk page of `server` (1280 × 900, the push channel's errors allowed: some tests cut it),
// once its push channel is open.
export async function openKiosk(browser, server, errors) {
  const page = await openPage(browser, { width: 1280, height: 900 }, errors, { consoleErrors: false });
  await page.goto(`${server.baseUrl}/application/borne/`);
  await page.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
  return page;
}
