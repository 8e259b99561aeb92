// The members' web space in Chromium against the real server on the demo club: log-in, record
// change kept across a reload, log-out, the code-forgotten request, and plain French errors, at
// a phone's width.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix } from './lib/server.mjs';
import { launchBrowser } from './lib/browser.mjs';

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
  await page.getByText("Aucune fiche du club n'a cette adresse e-mail.").waitFor();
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
