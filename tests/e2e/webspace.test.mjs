// The members' web space in Chromium against the real server on the demo club: log-in, record
// change kept across a reload, log-out, the code-forgotten request, and plain French errors, at
// a phone's width.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts, inside, intersect, layout } from './lib/legibility.mjs';
import { mkdirSync } from 'node:fs';

let server;
let browser;

before(async () => {
  server = await startValdrix({ name: 'webspace' });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function pageTelephone() {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 360, height: 740 });
  page.erreurs = [];
  page.on('pageerror', (e) => page.erreurs.push(e.message));
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/`);
  await page.waitForSelector('body[data-pret]');
  return page;
}

async function seConnecter(page, email, code) {
  await page.getByLabel('Adresse e-mail').fill(email);
  await page.getByLabel('Code personnel', { exact: true }).fill(code);
  await page.getByRole('button', { name: 'Se connecter' }).click();
}

// Nothing wider than the phone's screen.
async function sansDefilementHorizontal(page) {
  const largeur = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(largeur <= 360, `the page is ${largeur}px wide`);
}

test('a member logs in, changes the mobile number, stays logged in across a reload, logs out', async () => {
  const page = await pageTelephone();
  await sansDefilementHorizontal(page);
  await seConnecter(page, 'lea.martin@example.org', '1234');
  await page.getByRole('heading', { name: 'Bonjour Léa !' }).waitFor();
  assert.ok(await page.getByText('Léa MARTIN').isVisible());
  const photo = page.locator('img.photo');
  assert.match(await photo.getAttribute('src'), /^\/client[0-9a-f]{32}\.jpg$/);
  assert.ok(await photo.evaluate((img) => img.complete && img.naturalWidth > 0));
  await sansDefilementHorizontal(page);

  await page.getByRole('link', { name: 'Ma fiche' }).first().click();
  await page.getByRole('heading', { name: 'Ma fiche', level: 1 }).waitFor();
  assert.equal(await page.locator('dd[data-cle=portable]').textContent(), '06 00 00 00 01');
  await sansDefilementHorizontal(page);

  await page.getByRole('link', { name: 'Modifier mes coordonnées' }).click();
  await page.getByLabel('Mobile').fill('07 12 34 56 78');
  await sansDefilementHorizontal(page);
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await page.getByText('Vos modifications sont enregistrées.').waitFor();
  assert.equal(await page.locator('dd[data-cle=portable]').textContent(), '07 12 34 56 78');

  await page.reload();
  await page.waitForSelector('body[data-pret]');
  await page.getByRole('heading', { name: 'Ma fiche', level: 1 }).waitFor();
  assert.equal(await page.locator('dd[data-cle=portable]').textContent(), '07 12 34 56 78');
  assert.match(server.sql(["SELECT CLI_PORTABLE FROM CLIENTS WHERE CLI_ID = 1000;"]), /07 12 34 56 78/);

  await page.getByRole('button', { name: 'Se déconnecter' }).click();
  await page.getByText('Vous êtes déconnecté(e). À bientôt !').waitFor();
  await page.getByRole('heading', { name: 'Connexion' }).waitFor();
  // Logged out for good: a reload does not bring the member back.
  await page.reload();
  await page.waitForSelector('body[data-pret]');
  await page.getByRole('heading', { name: 'Connexion' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Se déconnecter' }).isVisible(), false);
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('a wrong code and an unknown address are told in plain French', async () => {
  const page = await pageTelephone();
  await seConnecter(page, 'lea.martin@example.org', '0000');
  await page.getByText("L'adresse e-mail ou le code est incorrect.").waitFor();
  await seConnecter(page, 'pas-une-adresse', '1234');
  await page.getByText("Saisissez l'adresse e-mail de votre fiche").waitFor();

  await page.getByRole('link', { name: 'Code oublié ?' }).click();
  await page.getByLabel('Adresse e-mail de votre fiche').fill('personne@example.org');
  await page.getByRole('button', { name: 'Recevoir le lien' }).click();
  await page.getByRole('heading', { name: 'Demande envoyée' }).waitFor();
  assert.ok(await page.getByText("Si l'adresse personne@example.org est celle d'une fiche du club").isVisible());
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('code forgotten: the request is sent and the member is told where to look', async () => {
  const page = await pageTelephone();
  await page.getByRole('link', { name: 'Code oublié ?' }).click();
  await page.getByLabel('Adresse e-mail de votre fiche').fill('thomas.nguyen@example.org');
  await page.getByRole('button', { name: 'Recevoir le lien' }).click();
  await page.getByRole('heading', { name: 'Demande envoyée' }).waitFor();
  assert.ok(await page.getByText('thomas.nguyen@example.org').isVisible());
  await sansDefilementHorizontal(page);
  assert.match(server.sql(["SELECT COUNT(*) FROM CLIENTS_EMAIL WHERE CEMA_IDCLI = 1003 AND CEMA_ADRESSE = 'thomas.nguyen@example.org';"]), /\b1\b/);
  await page.close();
});

test('a member changes the personal code and logs in with the new one', async () => {
  const page = await pageTelephone();
  await seConnecter(page, 'karim.dubois@example.org', '5678');
  await page.getByRole('heading', { name: 'Bonjour Karim !' }).waitFor();
  await page.getByRole('link', { name: 'Mon code' }).first().click();
  await page.getByLabel('Code actuel').fill('5678');
  await page.getByLabel('Nouveau code', { exact: true }).fill('Sport2025');
  await page.getByLabel('Confirmez le nouveau code').fill('Sport2024');
  await page.getByRole('button', { name: 'Changer mon code' }).click();
  await page.getByText('Le nouveau code et sa confirmation ne sont pas identiques.').waitFor();
  await page.getByLabel('Code actuel').fill('9999');
  await page.getByLabel('Confirmez le nouveau code').fill('Sport2025');
  await page.getByRole('button', { name: 'Changer mon code' }).click();
  await page.getByText('Votre code actuel est incorrect.').waitFor();
  await page.getByLabel('Code actuel').fill('5678');
  await page.getByLabel('Nouveau code', { exact: true }).fill('Sport2025');
  await page.getByLabel('Confirmez le nouveau code').fill('Sport2025');
  await page.getByRole('button', { name: 'Changer mon code' }).click();
  await page.getByText('Votre nouveau code est enregistré.').waitFor();

  await page.getByRole('button', { name: 'Se déconnecter' }).click();
  await seConnecter(page, 'karim.dubois@example.org', '5678');
  await page.getByText("L'adresse e-mail ou le code est incorrect.").waitFor();
  await seConnecter(page, 'karim.dubois@example.org', 'Sport2025');
  await page.getByRole('heading', { name: 'Bonjour Karim !' }).waitFor();
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('a member without e-mail logs in with the member number and changes the code', async () => {
  const page = await pageTelephone();
  await page.setViewportSize({ width: 390, height: 844 });
  // The browser still holds the session of the member before.
  await page.getByRole('heading', { name: /^(Bonjour|Connexion)/ }).first().waitFor();
  const deconnexion = page.getByRole('button', { name: 'Se déconnecter' });
  if (await deconnexion.isVisible()) await deconnexion.click();
  await seConnecter(page, '1004', '2468');
  await page.getByRole('heading', { name: 'Bonjour Paul !' }).waitFor();
  await page.getByRole('link', { name: 'Mon code' }).first().click();
  await page.getByLabel('Code actuel').fill('2468');
  await page.getByLabel('Nouveau code', { exact: true }).fill('Velo77');
  await page.getByLabel('Confirmez le nouveau code').fill('Velo77');
  await page.getByRole('button', { name: 'Changer mon code' }).click();
  await page.getByText('Votre nouveau code est enregistré.').waitFor();
  assert.match(server.sql(["SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1004;"]), /D0F81E22B483DC60A7D91DA1D8EC402C/);
  const largeur = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(largeur <= 390, `the page is ${largeur}px wide`);

  await page.getByRole('button', { name: 'Se déconnecter' }).click();
  await seConnecter(page, '1004', '2468');
  await page.getByText("L'adresse e-mail ou le code est incorrect.").waitFor();
  await seConnecter(page, ' 1004 ', 'Velo77');
  await page.getByRole('heading', { name: 'Bonjour Paul !' }).waitFor();
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

// The sizes the web space is used at: phones first, and a desktop.
const TELEPHONE = { width: 390, height: 844 };
const BUREAU = { width: 1366, height: 768 };
const PHOTOS = '/tmp/shots-web';
mkdirSync(PHOTOS, { recursive: true });

async function ouvrir(taille) {
  const erreurs = [];
  const page = await openPage(browser, taille, erreurs);
  page.erreurs = erreurs;
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/`);
  await page.waitForSelector('body[data-pret]');
  // The browser keeps the session of the test before.
  const deconnexion = page.getByRole('button', { name: 'Se déconnecter' });
  if (await deconnexion.isVisible()) {
    await deconnexion.click();
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
  }
  return page;
}

// The web space's commands, slowed down while `lentes` holds their numbers.
async function ralentir(page, lentes, ms = 1500) {
  await page.route('**/APPLICATION/SERVEURWEB/json', async (route) => {
    const type = JSON.parse(route.request().postData() || '{}').type;
    if (lentes.has(type)) await new Promise((ok) => setTimeout(ok, ms));
    await route.continue().catch(() => {});
  });
}

// The visible messages of the page, and each one in view, clear of the tab bar, legible.
async function messagesVisibles(page) {
  const textes = await page.locator('main .message').evaluateAll((els) =>
    els.filter((e) => e.checkVisibility()).map((e) => e.textContent.trim()));
  return textes;
}

async function messageLisible(page, texte) {
  const l = await layout(page, { message: 'main .message:not([hidden])', menu: 'nav.menu' });
  assert.ok(l.boxes.message && inside(l.boxes.message, l.viewport),
    `"${texte}" is out of view: ${JSON.stringify(l.boxes.message)} in ${JSON.stringify(l.viewport)}`);
  if (l.boxes.menu && l.boxes.menu.height > 0) {
    assert.ok(!intersect(l.boxes.message, l.boxes.menu), `"${texte}" lies under the menu: ${JSON.stringify(l.boxes)}`);
  }
  for (const c of await contrasts(page, 'main .message:not([hidden]), main .message:not([hidden]) *')) {
    assert.ok(c.ratio >= 4.5, `"${c.text}" has a contrast of ${c.ratio.toFixed(2)}`);
  }
  assert.ok(l.scroll.width <= l.viewport.width, `the page is ${l.scroll.width}px wide`);
}

test('Mon code: each answer is in view above the tab bar, alone and legible, on a phone and a desktop', async () => {
  for (const [nom, taille] of [['telephone', TELEPHONE], ['petit-telephone', { width: 360, height: 640 }], ['bureau', BUREAU]]) {
    const page = await ouvrir(taille);
    await seConnecter(page, 'lea.martin@example.org', '1234');
    await page.getByRole('heading', { name: 'Bonjour Léa !' }).waitFor();
    await page.getByRole('link', { name: 'Mon code' }).first().click();
    await page.getByRole('heading', { name: 'Mon code personnel' }).waitFor();
    // Checked in the page, then by the server: each answer replaces the one before.
    const cas = [
      { actuel: '1234', nouveau: 'Sport2025', confirmation: 'Sport2024', texte: 'Le nouveau code et sa confirmation ne sont pas identiques.' },
      { actuel: '9999', nouveau: 'Sport2025', confirmation: 'Sport2025', texte: 'Votre code actuel est incorrect.' },
    ];
    for (const c of cas) {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.getByLabel('Code actuel').fill(c.actuel);
      await page.getByLabel('Nouveau code', { exact: true }).fill(c.nouveau);
      await page.getByLabel('Confirmez le nouveau code').fill(c.confirmation);
      await page.getByRole('button', { name: 'Changer mon code' }).click();
      await page.getByText(c.texte).waitFor();
      // Scrolling into view may still run.
      await page.waitForFunction(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(true)))));
      assert.equal((await messagesVisibles(page)).length, 1, `${nom}: ${await messagesVisibles(page)}`);
      await messageLisible(page, `${nom}: ${c.texte}`);
    }
    if (nom !== 'petit-telephone') await page.screenshot({ path: `${PHOTOS}/mon-code-${nom}.png` });
    assert.deepEqual(page.erreurs, []);
    await page.close();
  }
});

test('a slow network shows that a page is loading, never the page before as the current one', async () => {
  const page = await ouvrir(TELEPHONE);
  await page.screenshot({ path: `${PHOTOS}/connexion-telephone.png` });
  await ralentir(page, new Set([20016, 16]));
  await seConnecter(page, 'lea.martin@example.org', '1234');
  // Logged in, the home page on its way: the log-in form is gone at once.
  await page.getByRole('status').filter({ hasText: 'chargement' }).waitFor({ timeout: 1000 });
  assert.equal(await page.getByRole('button', { name: 'Se connecter' }).count(), 0);
  assert.equal(await page.getByLabel('Code personnel', { exact: true }).count(), 0);
  await page.getByRole('heading', { name: 'Bonjour Léa !' }).waitFor();

  await page.getByRole('link', { name: 'Ma fiche' }).first().click();
  const chargement = page.getByRole('status').filter({ hasText: 'chargement' });
  await chargement.waitFor({ timeout: 1000 });
  assert.equal(await page.getByRole('heading', { name: 'Bonjour Léa !' }).count(), 0);
  // After a moment the progress shows, legibly, in view.
  await page.waitForTimeout(400);
  const l = await layout(page, { chargement: 'main .chargement' });
  assert.ok(inside(l.boxes.chargement, l.viewport), JSON.stringify(l));
  for (const c of await contrasts(page, 'main .chargement')) assert.ok(c.ratio >= 4.5, `${c.text}: ${c.ratio}`);
  assert.match(await page.locator('nav.menu a[aria-current="page"]').innerText(), /Ma fiche/);
  await page.screenshot({ path: `${PHOTOS}/chargement-telephone.png` });
  await page.getByRole('heading', { name: 'Ma fiche', level: 1 }).waitFor();
  assert.equal(await chargement.count(), 0);
  await page.unrouteAll({ behavior: 'ignoreErrors' });

  // The banner of the log-out goes when a newer error comes.
  await page.getByRole('button', { name: 'Se déconnecter' }).click();
  await page.getByText('Vous êtes déconnecté(e). À bientôt !').waitFor();
  await seConnecter(page, 'lea.martin@example.org', '0000');
  await page.getByText("L'adresse e-mail ou le code est incorrect.").waitFor();
  assert.deepEqual(await messagesVisibles(page), ["L'adresse e-mail ou le code est incorrect."]);
  await messageLisible(page, 'wrong code');
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('the record form: postcode and city chosen from the club\'s cities, checkboxes a finger can hit', async () => {
  const page = await ouvrir(TELEPHONE);
  await seConnecter(page, 'lea.martin@example.org', '1234');
  await page.getByRole('heading', { name: 'Bonjour Léa !' }).waitFor();
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/#/fiche/modifier`);
  await page.getByRole('heading', { name: 'Modifier ma fiche' }).waitFor();
  const cp = page.getByLabel('Code postal');
  const ville = page.getByLabel('Ville', { exact: true });
  assert.equal(await cp.inputValue(), '69002');
  assert.equal(await ville.locator('option:checked').textContent(), 'Lyon');

  // Every checkbox: a target of at least 44 × 44 px, and a tap at its corner, off the box itself,
  // changes it.
  const cases = page.locator('input[type=checkbox]');
  assert.ok(await cases.count() >= 6);
  for (let i = 0; i < await cases.count(); ++i) {
    const c = cases.nth(i);
    const cible = await c.evaluate((el) => {
      const r = (el.labels[0] ?? el).getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    assert.ok(cible.width >= 44 && cible.height >= 44, `checkbox ${i}: ${JSON.stringify(cible)}`);
    const avant = await c.isChecked();
    await c.scrollIntoViewIfNeeded();
    const coin = await c.evaluate((el) => {
      const r = el.labels[0].getBoundingClientRect();
      return { x: r.left + 3, y: r.bottom - 3 };
    });
    await page.mouse.click(coin.x, coin.y);
    assert.equal(await c.isChecked(), !avant, `checkbox ${i}`);
    await page.mouse.click(coin.x, coin.y);
    assert.equal(await c.isChecked(), avant, `checkbox ${i}`);
  }

  // A postcode the club does not know is told, and nothing is saved.
  await cp.fill('69000');
  assert.ok(await ville.isDisabled());
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await page.getByText("Aucune ville connue du club n'a ce code postal.").waitFor();
  await messageLisible(page, 'unknown postcode');
  // One city for the code: chosen at once; then another code of the same town.
  await cp.fill('69100');
  assert.equal(await ville.locator('option:checked').textContent(), 'Villeurbanne');
  await cp.fill('69007');
  assert.equal(await ville.locator('option:checked').textContent(), 'Lyon');
  // The answer about the code before is gone with it.
  assert.deepEqual(await messagesVisibles(page), []);
  await page.evaluate(() => document.querySelector('label[for=code-postal]').scrollIntoView({ block: 'start' }));
  await page.screenshot({ path: `${PHOTOS}/fiche-modifier-telephone.png` });
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await page.getByText('Vos modifications sont enregistrées.').waitFor();
  assert.equal(await page.locator('dd[data-cle=adresse]').innerText(), '8 rue Mercière\n69007 Lyon');
  assert.match(server.sql(['SELECT CLI_IDVIL FROM CLIENTS WHERE CLI_ID = 1000;']), /\b3012\b/);
  await page.reload();
  await page.waitForSelector('body[data-pret]');
  await page.getByRole('heading', { name: 'Ma fiche', level: 1 }).waitFor();
  assert.match(await page.locator('dd[data-cle=adresse]').innerText(), /69007 Lyon/);
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('code forgotten: a member and a stranger read the same words, on a phone and a desktop', async () => {
  for (const [nom, taille] of [['telephone', TELEPHONE], ['bureau', BUREAU]]) {
    const textes = [];
    for (const adresse of ['karim.dubois@example.org', `inconnu.${nom}@example.org`]) {
      const page = await ouvrir(taille);
      await page.getByRole('link', { name: 'Code oublié ?' }).click();
      await page.getByLabel('Adresse e-mail de votre fiche').fill(adresse);
      await page.getByRole('button', { name: 'Recevoir le lien' }).click();
      await page.getByRole('heading', { name: 'Demande envoyée' }).waitFor();
      await messageLisible(page, `${nom}: ${adresse}`);
      textes.push((await page.locator('main').innerText()).replace(adresse, '<adresse>'));
      if (nom === 'bureau' && adresse.startsWith('inconnu')) await page.screenshot({ path: `${PHOTOS}/code-oublie-bureau.png` });
      assert.deepEqual(page.erreurs, []);
      await page.close();
    }
    assert.equal(textes[0], textes[1]);
  }
  assert.match(server.sql(["SELECT COUNT(*) FROM CLIENTS_EMAIL WHERE CEMA_ADRESSE LIKE 'inconnu.%';"]), /\b0\b/);
});
