// The web shop in Chromium against the real server on the demo club and the stand-in card
// gateway: a basket filled and paid, refused or cancelled on the gateway's page, what the club's
// database then holds, a web prospect who becomes a member by paying, and pages that read well
// on a phone and on a desktop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { runSql, startValdrix } from './lib/server.mjs';
import { startGateway } from './lib/gateway.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts, layout } from './lib/legibility.mjs';

const TELEPHONE = { nom: '390x844', width: 390, height: 844 };
const BUREAU = { nom: '1280x800', width: 1280, height: 800 };
const PHOTOS = '/tmp/shots-shop';
mkdirSync(PHOTOS, { recursive: true });

let gateway;
let server;
let browser;

// A picture drawn by the browser, stored as the monthly subscription's picture.
async function photoArticle() {
  const page = await browser.newPage();
  const url = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 640;
    c.height = 360;
    const g = c.getContext('2d');
    const fond = g.createLinearGradient(0, 0, 640, 360);
    fond.addColorStop(0, '#1e88e5');
    fond.addColorStop(1, '#c2185b');
    g.fillStyle = fond;
    g.fillRect(0, 0, 640, 360);
    g.fillStyle = '#fff';
    g.font = 'bold 56px sans-serif';
    g.fillText('Mensuel', 40, 200);
    return c.toDataURL('image/jpeg', 0.7);
  });
  await page.close();
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64').toString('hex').toUpperCase();
}

before(async () => {
  gateway = await startGateway();
  browser = await launchBrowser();
  const photo = await photoArticle();
  server = await startValdrix({
    name: 'shop',
    // The gateway notifies the club at its public address: here, this machine.
    settings: { Serveur0: ['IPExterne=127.0.0.1'], Valdrix: gateway.valdrixSettings },
    prepare: (database) => runSql(database, [
      // The yearly subscription paid 59.80 at once (its first instalment), 200 in all.
      'UPDATE ARTICLE_PRELEVEMENT SET APRL_MONTANT = 59.80 WHERE APRL_ID = 436',
      `UPDATE ARTICLE SET ART_IMAGE = x'${photo}' WHERE ART_ID = 200`,
    ]),
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await gateway?.stop();
});

const lignes = (sql) => server.rows(sql);
const nombre = (sql) => Number(Object.values(lignes(sql)[0])[0]);

// A new tab (its own basket) with `qui` logged in.
async function ouvrir(taille, qui) {
  const erreurs = [];
  const page = await openPage(browser, taille, erreurs, { consoleErrorsFrom: server.baseUrl });
  page.erreurs = erreurs;
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/`);
  await page.waitForSelector('body[data-pret]');
  const deconnexion = page.getByRole('button', { name: 'Se déconnecter' });
  if (await deconnexion.isVisible()) {
    await deconnexion.click();
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
  }
  await page.getByLabel('Adresse e-mail').fill(qui.email);
  await page.getByLabel('Code personnel', { exact: true }).fill(qui.code);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.getByRole('heading', { name: `Bonjour ${qui.prenom} !` }).waitFor();
  return page;
}

const LEA = { email: 'lea.martin@example.org', code: '1234', prenom: 'Léa', id: 1000 };
const EMMA = { email: 'emma.petit@example.org', code: '7890', prenom: 'Emma', id: 3160 };

async function boutique(page) {
  await page.getByRole('link', { name: 'Boutique' }).first().click();
  await page.getByRole('heading', { name: 'Boutique en ligne' }).waitFor();
}

const carte = (page, idTarif) => page.locator(`article[data-tarif="${idTarif}"]`);
const ligne = (page, idTarif) => page.locator(`li.ligne-panier[data-tarif="${idTarif}"]`);
const ajouter = (page, idTarif) => carte(page, idTarif).getByRole('button', { name: /^Ajouter/ }).click();
const total = async (page) => (await page.locator('.panier .total strong').innerText()).replace(/\s/g, ' ');

// What a member on that screen must be able to read and hit: nothing wider than the screen,
// every button and link of the page at least 44 px both ways, every text at a contrast of 4.5.
async function lisible(page, quoi) {
  const l = await layout(page);
  assert.ok(l.scroll.width <= l.viewport.width, `${quoi}: the page is ${l.scroll.width}px wide`);
  const petites = await page.locator('main button, main a').evaluateAll((els) => els
    .filter((e) => e.checkVisibility())
    .map((e) => ({ texte: e.textContent.trim(), largeur: e.getBoundingClientRect().width, hauteur: e.getBoundingClientRect().height }))
    .filter((c) => c.largeur < 44 || c.hauteur < 44));
  assert.deepEqual(petites, [], `${quoi}: targets under 44 px`);
  for (const c of await contrasts(page, 'main *')) {
    assert.ok(c.ratio >= 4.5, `${quoi}: "${c.text}" has a contrast of ${c.ratio.toFixed(2)}`);
  }
}

async function photo(page, taille, nom, options = {}) {
  await page.screenshot({ path: `${PHOTOS}/${taille.nom}-${nom}.png`, ...options });
}

// "Payer" in the shop, then the gateway's page with its amount.
async function allerALaBanque(page, montant) {
  await page.getByRole('button', { name: /^Payer/ }).click();
  await page.waitForURL(`${gateway.page}*`);
  await page.getByText(montant).waitFor();
}

test('Léa fills a basket, pays on the gateway\'s page, and the club records one card payment and one whole sale', async () => {
  for (const taille of [TELEPHONE, BUREAU]) {
    const page = await ouvrir(taille, LEA);
    await boutique(page);
    // Grouped as the club groups its articles; a price paid partly today says so.
    assert.deepEqual(await page.locator('main h2.titre-groupe').allInnerTexts(), ['Abonnements', 'Boutique']);
    const annuel = carte(page, 414);
    assert.match(await annuel.innerText(), /Abonnement annuel\s+Annuel\s+200,00\s€\s+59,80\s€ aujourd'hui/);
    assert.doesNotMatch(await carte(page, 412).innerText(), /aujourd'hui|puis/);
    const image = carte(page, 411).locator('img.produit-image');
    await image.waitFor();
    assert.ok(await image.evaluate((img) => img.decode().then(() => img.naturalWidth > 0)));
    assert.match(await carte(page, 411).innerText(), /Offre web/);
    await lisible(page, `${taille.nom} catalogue`);
    // The whole catalogue on a desktop; on a phone what the first screen shows.
    await photo(page, taille, '1-catalogue', { fullPage: taille === BUREAU });

    // Filled, changed, and kept across a reload of the tab.
    await ajouter(page, 414);
    await ajouter(page, 412);
    await ajouter(page, 413);
    await ajouter(page, 413);
    assert.equal(await total(page), '186,80 €');
    await ligne(page, 414).getByRole('button', { name: /^Retirer/ }).click();
    await ligne(page, 413).getByRole('button', { name: /^Un de plus/ }).click();
    await ligne(page, 413).getByRole('button', { name: /^Un de plus/ }).click();
    await ligne(page, 413).getByRole('button', { name: /^Un de moins/ }).click();
    assert.equal(await ligne(page, 413).locator('.nombre').innerText(), '3');
    assert.equal(await total(page), '130,50 €');
    await ligne(page, 413).getByRole('button', { name: /^Un de moins/ }).click();
    await page.reload();
    await page.waitForSelector('body[data-pret]');
    await page.getByRole('heading', { name: 'Boutique en ligne' }).waitFor();
    assert.equal(await page.locator('li.ligne-panier').count(), 2);
    assert.equal(await total(page), '127,00 €');
    assert.ok(await ligne(page, 412).getByRole('button', { name: /^Un de moins/ }).isDisabled());
    await page.locator('#panier').scrollIntoViewIfNeeded();
    await lisible(page, `${taille.nom} basket`);
    await photo(page, taille, '2-basket');

    const ventes = nombre('SELECT COALESCE(MAX(VTE_ID), 0) FROM VENTE');
    const cartes = nombre(`SELECT COUNT(*) FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = ${LEA.id}`);
    await allerALaBanque(page, '127,00 €');
    await photo(page, taille, '3-simulator');
    await page.getByRole('button', { name: 'Payer', exact: true }).click();
    await page.getByRole('heading', { name: 'Paiement accepté' }).waitFor();
    const reference = await page.locator('.reference').innerText();
    assert.match(page.url(), new RegExp(`#/paiement\\?reference=${reference}&`));
    await lisible(page, `${taille.nom} accepted`);
    await photo(page, taille, '4-accepted');

    const paiements = lignes(`SELECT RCBA_MONTANT, RCBA_CODE_ERREUR FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = ${LEA.id} ORDER BY RCBA_ID`);
    assert.equal(paiements.length, cartes + 1);
    assert.equal(Number(paiements.at(-1).RCBA_MONTANT), 127);
    assert.equal(Number(paiements.at(-1).RCBA_CODE_ERREUR), 0);
    const vendues = lignes(`SELECT VTE_IDOPE, VTE_IDART, VTE_QTE FROM VENTE WHERE VTE_ID > ${ventes}`);
    assert.deepEqual([...new Set(vendues.map((v) => v.VTE_IDOPE))].length, 1, JSON.stringify(vendues));
    assert.ok(lignes(`SELECT VTE_IDCLI FROM VENTE WHERE VTE_ID > ${ventes}`).every((v) => Number(v.VTE_IDCLI) === LEA.id));
    const quantite = (art) => vendues.filter((v) => Number(v.VTE_IDART) === art).reduce((n, v) => n + Number(v.VTE_QTE), 0);
    assert.equal(quantite(201), 1);
    assert.equal(quantite(202), 2);
    const reglement = lignes(`SELECT COUNT(*) AS N, SUM(REG_MONTANT) AS S FROM REGLEMENT WHERE REG_IDOPE = ${vendues[0].VTE_IDOPE}`)[0];
    assert.ok(Number(reglement.N) >= 1);
    assert.equal(Number(reglement.S), 127);

    // The basket it paid is emptied.
    await page.getByRole('link', { name: 'Retour à la boutique' }).click();
    await page.getByText('Votre panier est vide.').waitFor();
    assert.deepEqual(page.erreurs, []);
    await page.close();
  }
});

test('refused by the bank, then cancelled: nothing is recorded and the basket is kept', async () => {
  for (const taille of [TELEPHONE, BUREAU]) {
    const page = await ouvrir(taille, LEA);
    await boutique(page);
    await ajouter(page, 418);
    await ajouter(page, 418);
    const avant = () => [
      nombre(`SELECT COUNT(*) FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = ${LEA.id}`),
      nombre(`SELECT COUNT(*) FROM VENTE WHERE VTE_IDCLI = ${LEA.id}`),
      nombre(`SELECT COUNT(*) FROM REGLEMENT WHERE REG_IDCLI = ${LEA.id}`),
    ];
    const rien = avant();

    // The browser's back button on the gateway's page: the shop again, ready to pay.
    await allerALaBanque(page, '198,00 €');
    await page.goBack();
    await page.getByRole('heading', { name: 'Boutique en ligne' }).waitFor();
    const payer = page.getByRole('button', { name: /^Payer/ });
    await page.waitForFunction(() => document.querySelector('button.payer')?.getAttribute('aria-busy') === 'false');
    assert.ok(await payer.isEnabled());
    assert.equal((await payer.innerText()).replace(/\s/g, ' '), 'Payer 198,00 €');

    for (const [bouton, titre, texte] of [
      ['Refuser', 'Paiement refusé', "Le paiement n'a pas été accepté : rien n'a été débité."],
      ['Annuler', 'Paiement annulé', "Vous avez annulé le paiement : rien n'a été débité."],
    ]) {
      await allerALaBanque(page, '198,00 €');
      await page.getByRole('button', { name: bouton, exact: true }).click();
      await page.getByRole('heading', { name: titre }).waitFor();
      assert.ok(await page.getByText(texte).isVisible());
      await lisible(page, `${taille.nom} ${titre}`);
      if (bouton === 'Refuser') await photo(page, taille, '5-refused');
      assert.deepEqual(avant(), rien, `${taille.nom}: ${bouton} recorded something`);
      await page.getByRole('link', { name: 'Retour à la boutique' }).click();
      await page.getByRole('heading', { name: 'Boutique en ligne' }).waitFor();
      assert.equal(await ligne(page, 418).locator('.nombre').innerText(), '2');
      assert.equal(await total(page), '198,00 €');
    }
    assert.deepEqual(page.erreurs, []);
    await page.close();
  }
});

test('Emma, who registered on the web, pays and becomes a member of the club', async () => {
  assert.equal(nombre(`SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID = ${EMMA.id}`), 0);
  const page = await ouvrir(TELEPHONE, EMMA);
  await boutique(page);
  await ajouter(page, 413);
  // While the payment is prepared the page shows it, and a second press does nothing.
  await page.route('**/APPLICATION/SERVEURWEB/json', async (route) => {
    if (JSON.parse(route.request().postData() || '{}').type === 21006) await new Promise((ok) => setTimeout(ok, 1000));
    await route.continue().catch(() => {});
  });
  await page.getByRole('button', { name: /^Payer/ }).click();
  const payer = page.locator('button.payer');
  assert.equal(await payer.getAttribute('aria-busy'), 'true');
  assert.ok(await payer.isDisabled());
  assert.match(await payer.innerText(), /Redirection vers la banque/);
  assert.ok(await ligne(page, 413).getByRole('button', { name: /^Un de plus/ }).isDisabled());
  await payer.click({ force: true });
  await page.waitForURL(`${gateway.page}*`);
  await page.getByText('3,50 €').waitFor();
  await page.getByRole('button', { name: 'Payer', exact: true }).click();
  await page.getByRole('heading', { name: 'Paiement accepté' }).waitFor();

  assert.equal(nombre(`SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID = ${EMMA.id}`), 1);
  const paiements = lignes(`SELECT RCBA_MONTANT FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = ${EMMA.id}`);
  assert.deepEqual(paiements.map((p) => Number(p.RCBA_MONTANT)), [3.5]);
  const vendues = lignes(`SELECT VTE_IDART, VTE_IDOPE FROM VENTE WHERE VTE_IDCLI = ${EMMA.id}`);
  assert.deepEqual(vendues.map((v) => Number(v.VTE_IDART)), [202]);
  assert.equal(nombre(`SELECT COUNT(*) FROM REGLEMENT WHERE REG_IDCLI = ${EMMA.id} AND REG_IDOPE = ${vendues[0].VTE_IDOPE}`), 1);
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('a tariff withdrawn from the web while in the basket: the payment is refused in words, then the basket drops it', async () => {
  const page = await ouvrir(TELEPHONE, LEA);
  await boutique(page);
  await ajouter(page, 412);
  await ajouter(page, 413);
  server.sql(['UPDATE ARTICLE_TARIF SET ATA_LIEU_VENTE = 1 WHERE ATA_ID = 412']);
  try {
    await page.getByRole('button', { name: /^Payer/ }).click();
    await page.getByText("Votre panier ne peut pas être payé tel quel : un article n'est plus en vente").waitFor();
    assert.ok(page.url().startsWith(server.baseUrl));
    assert.ok(await page.getByRole('button', { name: /^Payer/ }).isEnabled());
    await lisible(page, 'refused basket');

    await page.reload();
    await page.waitForSelector('body[data-pret]');
    await page.getByText("Carte 10 séances n'est plus en vente : il a été retiré de votre panier.").waitFor();
    assert.deepEqual(await page.locator('li.ligne-panier').evaluateAll((ls) => ls.map((l) => l.dataset.tarif)), ['413']);
    assert.equal(await total(page), '3,50 €');
  } finally {
    server.sql(['UPDATE ARTICLE_TARIF SET ATA_LIEU_VENTE = 5 WHERE ATA_ID = 412']);
  }
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('the return page without the bank\'s answer says that nothing was paid', async () => {
  const page = await ouvrir(TELEPHONE, LEA);
  await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/#/paiement`);
  await page.getByRole('heading', { name: 'Aucun paiement' }).waitFor();
  await page.getByRole('link', { name: 'Aller à la boutique' }).click();
  await page.getByRole('heading', { name: 'Boutique en ligne' }).waitFor();
  assert.deepEqual(page.erreurs, []);
  await page.close();
});
