// The web space's documents in Chromium against the real server: the terms of sale, a PDF the
// club keeps on the server, open from the footer in a tab of their own, on a phone, before and
// after log-in (the document's name changes with the person logged in).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { runSql, startValdrix } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

let server;
let browser;
let dossier;

before(async () => {
  dossier = mkdtempSync(join(tmpdir(), 'valdrix-cgv-'));
  const fichier = join(dossier, 'conditions.pdf');
  writeFileSync(fichier, '%PDF-1.4\n% conditions generales de vente du club\n%%EOF\n');
  server = await startValdrix({
    name: 'documents',
    prepare: (database) => runSql(database, [`UPDATE SERVEUR_WEB SET SWEB_CONDITION_VENTE = '${fichier}'`]),
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(dossier, { recursive: true, force: true });
});

// Clicks the footer's link and answers the response of the tab it opens: its navigation, not a
// later fetch of the document by the browser's PDF viewer in a tab opened before.
async function ouvrirConditions(page) {
  const reponse = browser.context.waitForEvent('response', (r) => r.url().includes('/documentServeurWeb_')
    && r.request().isNavigationRequest());
  await page.getByRole('link', { name: 'Conditions générales de vente' }).click();
  return reponse;
}

test('the terms of sale open as a PDF from the footer, before and after log-in', async () => {
  const erreurs = [];
  const page = await openPage(browser, { width: 360, height: 740 }, erreurs);
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/`);
  await page.waitForSelector('body[data-pret]');
  const lien = page.getByRole('link', { name: 'Conditions générales de vente' });
  assert.ok(await lien.isVisible());
  const boite = await lien.boundingBox();
  assert.ok(boite.height >= 24, `the link is ${boite.height}px high`);

  for (const etape of ['anonymous', 'member']) {
    if (etape === 'member') {
      await page.getByLabel('Adresse e-mail').fill('lea.martin@example.org');
      await page.getByLabel('Code personnel', { exact: true }).fill('1234');
      await page.getByRole('button', { name: 'Se connecter' }).click();
      await page.getByRole('heading', { name: 'Bonjour Léa !' }).waitFor();
    }
    const reponse = await ouvrirConditions(page);
    assert.equal(reponse.status(), 200, etape);
    // The browser may report a navigation's headers late: the whole set, as received.
    const entetes = await reponse.allHeaders();
    assert.equal(entetes['content-type'], 'application/pdf', `${etape}: ${JSON.stringify(entetes)}`);
    assert.equal(entetes['content-disposition'], 'inline; filename="conditionVente.pdf"', etape);
  }
  assert.deepEqual(erreurs, []);
});
