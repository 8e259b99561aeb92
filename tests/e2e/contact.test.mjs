// The registration form in Chromium against the real server on the demo club and the stand-in
// card gateway: a visitor registers from a phone with a photo file, a new city and a new bank,
// and the club's database holds the prospect with its answers, mandate and photo; the same
// visitor registering again is told so; the new prospect logs in with the code just chosen and
// pays an offer on the gateway's page. The pages read well on a phone and on a desktop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startValdrix } from './lib/server.mjs';
import { startGateway } from './lib/gateway.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts, layout } from './lib/legibility.mjs';

const TELEPHONE = { nom: '390x844', width: 390, height: 844 };
const BUREAU = { nom: '1280x800', width: 1280, height: 800 };
const PHOTOS = '/tmp/shots-contact';
mkdirSync(PHOTOS, { recursive: true });

// Two visitors, one per screen: names with accents, a city and a bank the club does not know yet;
// then a known city and bank.
const VISITEURS = {
  [TELEPHONE.nom]: {
    civilite: 'Mme', nom: 'Lefèvre', prenom: 'Élodie', naissance: '1992-05-17', email: 'elodie.lefevre@example.net',
    portable: '06 12 34 56 78', adresse: "3 place d'Italie", codePostal: '38000', ville: 'Grenoble', code: '4826',
    iban: 'fr76 3000 6000 0112 3456 7890 189', banque: 'Banque des Alpes', codeBanque: '30006', bic: 'ALPEFRPPXXX',
  },
  [BUREAU.nom]: {
    civilite: 'M.', nom: 'Garnier', prenom: 'Théo', naissance: '1988-02-03', email: 'theo.garnier@example.net',
    portable: '06 98 76 54 32', adresse: '8 rue Paul Bert', codePostal: '69100', code: '7351',
    // A bank the club knows: found from the IBAN's bank code.
    iban: 'FR43 3000 1007 9412 3456 7890 100', idBanque: '3301', codeBanque: '30001', bic: 'TILLFRPPXXX',
  },
};

let gateway;
let server;
let browser;
let dossier;
let fichierPhoto;
const inscrits = {};

// A large camera-like picture drawn by the browser, written as a JPEG file to pick.
async function dessinerPhoto() {
  const page = await browser.newPage();
  const url = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 2000;
    c.height = 1500;
    const g = c.getContext('2d');
    const fond = g.createRadialGradient(1000, 650, 50, 1000, 750, 1100);
    fond.addColorStop(0, '#ffd8b0');
    fond.addColorStop(1, '#3f51b5');
    g.fillStyle = fond;
    g.fillRect(0, 0, 2000, 1500);
    g.fillStyle = '#6d4c41';
    g.beginPath();
    g.arc(1000, 620, 330, 0, Math.PI * 2);
    g.fill();
    return c.toDataURL('image/jpeg', 0.95);
  });
  await page.close();
  const fichier = join(dossier, 'portrait.jpg');
  writeFileSync(fichier, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  return fichier;
}

before(async () => {
  dossier = mkdtempSync(join(tmpdir(), 'valdrix-contact-'));
  gateway = await startGateway();
  browser = await launchBrowser();
  fichierPhoto = await dessinerPhoto();
  server = await startValdrix({
    name: 'contact',
    // The gateway notifies the club at its public address: here, this machine.
    settings: { Serveur0: ['IPExterne=127.0.0.1'], Valdrix: gateway.valdrixSettings },
  });
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await gateway?.stop();
  rmSync(dossier, { recursive: true, force: true });
});

// Rows of a query, each an object of its columns.
const lignes = (sql) => server.rows(sql);

async function ouvrir(taille) {
  const erreurs = [];
  const page = await openPage(browser, taille, erreurs, { consoleErrorsFrom: server.baseUrl });
  page.erreurs = erreurs;
  await page.goto(`${server.baseUrl}/APPLICATION/ABONNEMENT/`);
  await page.waitForSelector('body[data-pret]');
  await page.getByRole('heading', { name: 'Inscrivez-vous' }).waitFor();
  return page;
}

// What a visitor on that screen must be able to read and hit: nothing wider than the screen,
// every button and every link standing alone at least 44 px both ways (a link inside a
// sentence is read, not aimed at), every text at a contrast of 4.5.
async function lisible(page, quoi, zone = 'main *, header *') {
  const l = await layout(page);
  assert.ok(l.scroll.width <= l.viewport.width, `${quoi}: the page is ${l.scroll.width}px wide`);
  const petites = await page.locator('main button, main a, main select, main input:not([type=file])').evaluateAll((els) => els
    .filter((e) => e.checkVisibility() && !(e.tagName === 'A' && getComputedStyle(e).display === 'inline'))
    .filter((e) => e.type !== 'checkbox' || !e.closest('label'))
    .map((e) => ({ quoi: e.id || e.textContent.trim(), largeur: e.getBoundingClientRect().width, hauteur: e.getBoundingClientRect().height }))
    .filter((c) => c.largeur < 44 || c.hauteur < 44));
  assert.deepEqual(petites, [], `${quoi}: targets under 44 px`);
  for (const c of await contrasts(page, zone)) {
    assert.ok(c.ratio >= 4.5, `${quoi}: "${c.text}" has a contrast of ${c.ratio.toFixed(2)}`);
  }
}

async function photo(page, taille, nom, options = {}) {
  await page.screenshot({ path: `${PHOTOS}/${taille.nom}-${nom}.png`, ...options });
}

// Who the visitor is, how to reach them, their address and answers, consents and code; the
// bank and the photo are left to the caller.
async function remplir(page, v) {
  await page.locator('#civilite').selectOption({ label: v.civilite });
  await page.locator('#nom').fill(v.nom);
  await page.locator('#prenom').fill(v.prenom);
  await page.locator('#naissance').fill(v.naissance);
  await page.locator('#email').fill(v.email);
  await page.locator('#portable').fill(v.portable);
  await page.locator('#adresse1').fill(v.adresse);
  await page.locator('#code-postal').fill(v.codePostal);
  if (v.ville) {
    // Unknown to the club: the form asks for its name.
    assert.equal(await page.locator('#ville').inputValue(), 'autre');
    await page.locator('#ville-nouvelle').fill(v.ville);
  } else {
    assert.notEqual(await page.locator('#ville').inputValue(), '');
  }
  await page.locator('#profession').selectOption({ label: 'Enseignant' });
  await page.locator('#situation').selectOption({ label: 'En couple' });
  await page.locator('#moyen').selectOption({ label: 'Site internet' });
  await page.locator('#groupe').selectOption({ label: 'Adhérent' });
  await page.getByLabel("J'accepte que le club me contacte par SMS.").check();
  await page.getByLabel("J'accepte que le club me contacte par e-mail.").check();
  await page.getByLabel("J'accepte que le club utilise mes données").check();
  await page.locator('#code').fill(v.code);
  await page.locator('#code-confirmation').fill(v.code);
  await page.locator('#accord-conditions').check();
}

const envoyer = (page) => page.getByRole('button', { name: 'Envoyer mon inscription' }).click();

test('a visitor registers with a photo file and bank details, and the club holds the prospect whole', async () => {
  for (const taille of [TELEPHONE, BUREAU]) {
    const v = VISITEURS[taille.nom];
    const page = await ouvrir(taille);
    // What the club compares to recognise a registered person is said before anything is typed.
    const indice = await page.locator('#indice-doublon').innerText();
    assert.match(indice, /vos nom, prénom/);
    await lisible(page, `${taille.nom} empty form`);
    await photo(page, taille, '1-form');

    // Sent empty: the first problem in a sentence, on the field it concerns.
    await envoyer(page);
    await page.getByText('Choisissez votre civilité.').waitFor();
    assert.equal(await page.locator('#civilite').getAttribute('aria-invalid'), 'true');
    assert.ok(await page.locator('#civilite').evaluate((e) => e === document.activeElement));

    await remplir(page, v);
    // The IBAN is checked as it is typed: one wrong digit is caught in the browser.
    await page.locator('#iban').fill(v.iban.replace(/\d(?=\D*$)/, (d) => String((Number(d) + 1) % 10)));
    await page.getByText("Cet IBAN n'est pas valide").first().waitFor();
    await envoyer(page);
    await page.locator('.envoi .message').getByText("Cet IBAN n'est pas valide").waitFor();
    await page.locator('#iban').fill(v.iban);
    await page.getByText('IBAN valide.').waitFor();
    await page.locator('#titulaire').fill(`${v.prenom} ${v.nom}`);
    if (v.idBanque) {
      assert.equal(await page.locator('#banque').inputValue(), v.idBanque);
    } else {
      await page.locator('#banque').selectOption('autre');
      await page.locator('#banque-nom').fill(v.banque);
      assert.equal(await page.locator('#banque-code').inputValue(), v.codeBanque);
      // A BIC of 9 characters is not one.
      await page.locator('#banque-bic').fill(v.bic.slice(0, 9));
      await envoyer(page);
      await page.locator('.envoi .message').getByText('Le BIC compte 8 ou 11').waitFor();
      await page.locator('#banque-bic').fill(v.bic);
    }
    await page.locator('#titre-banque').scrollIntoViewIfNeeded();
    await lisible(page, `${taille.nom} bank`);
    await photo(page, taille, '2-bank');

    await page.locator('#photo-fichier').setInputFiles(fichierPhoto);
    await page.getByText('Photo prête').waitFor();
    const apercu = await page.locator('img.apercu-photo').evaluate((img) => img.decode().then(() => [img.naturalWidth, img.naturalHeight]));
    assert.deepEqual(apercu, [480, 360], 'the photo is scaled down in the browser');
    await page.locator('#titre-photo').scrollIntoViewIfNeeded();
    await lisible(page, `${taille.nom} photo`);
    await photo(page, taille, '3-photo');

    await envoyer(page);
    await page.getByRole('heading', { name: `Merci ${v.prenom} !` }).waitFor();
    const id = Number(await page.locator('.numero-membre').innerText());
    assert.ok(id > 0);
    await lisible(page, `${taille.nom} confirmation`);
    await photo(page, taille, '4-confirmation');

    // The prospect, its answers, mandate and photo.
    const [fiche] = lignes(`SELECT CLI_TYPE, CLI_INTERNET, CLI_NOM, CLI_PRENOM, CLI_EMAIL, CLI_NAISSANCE, CLI_IDCIV, CLI_CONTACT_SMS,
      CLI_CONTACT_EMAIL, CLI_CONTACT_COURRIER, CLI_CONTACT_TELEPHONE, CLI_UTILISATION_DONNEES, CLI_UTILISATION_DONNEES_PART,
      VIL_NOM, VIL_CP FROM CLIENTS LEFT JOIN VILLE ON (VIL_ID = CLI_IDVIL) WHERE CLI_ID = ${id}`);
    assert.ok(fiche, `no CLIENTS row ${id}`);
    assert.equal(Number(fiche.CLI_TYPE), 1);
    assert.equal(Number(fiche.CLI_INTERNET), -1);
    // Upper case changes a to z only: accented letters stay whole, as typed.
    assert.equal(fiche.CLI_NOM, v.nom.replace(/[a-z]/g, (c) => c.toUpperCase()));
    assert.equal(fiche.CLI_PRENOM, v.prenom.replace(/[a-z]/g, (c) => c.toUpperCase()));
    assert.equal(fiche.CLI_EMAIL, v.email);
    assert.equal(fiche.CLI_NAISSANCE, v.naissance);
    assert.deepEqual([fiche.CLI_CONTACT_SMS, fiche.CLI_CONTACT_EMAIL, fiche.CLI_CONTACT_COURRIER, fiche.CLI_CONTACT_TELEPHONE].map(Number), [1, 1, 2, 2]);
    assert.deepEqual([fiche.CLI_UTILISATION_DONNEES, fiche.CLI_UTILISATION_DONNEES_PART].map(Number), [-1, 0]);
    assert.equal(fiche.VIL_CP, v.codePostal);
    if (v.ville) assert.equal(fiche.VIL_NOM, v.ville.toUpperCase());
    const parametres = lignes(`SELECT PARA_LIBELLE FROM CLIENTS_PARAMETRES INNER JOIN PARAMETRES ON (PARA_ID = CPAR_IDPARA)
      WHERE CPAR_IDCLI = ${id} ORDER BY PARA_LIBELLE`).map((p) => p.PARA_LIBELLE);
    assert.deepEqual(parametres, ['Adhérent', 'En couple', 'Enseignant', 'Site internet']);
    const mandats = lignes(`SELECT CMAN_IBAN, CMAN_PAYEUR, CMAN_BIC, CMAN_ACTIF, BANQ_BIC, BANQ_BANQUE FROM CLIENTS_MANDAT
      LEFT JOIN BANQUE ON (BANQ_ID = CMAN_IDBANQ) WHERE CMAN_IDCLI = ${id}`);
    assert.equal(mandats.length, 1);
    assert.equal(mandats[0].CMAN_IBAN, v.iban.replace(/\s/g, '').toUpperCase());
    assert.equal(mandats[0].CMAN_PAYEUR, `${v.prenom} ${v.nom}`.replace(/[a-z]/g, (c) => c.toUpperCase()));
    assert.equal(Number(mandats[0].CMAN_ACTIF), -1);
    assert.deepEqual([mandats[0].CMAN_BIC, mandats[0].BANQ_BIC, mandats[0].BANQ_BANQUE], [v.bic, v.bic, v.codeBanque]);
    const photos = lignes(`SELECT CPHO_EXTENSION, OCTET_LENGTH(CPHO_PHOTO) AS TAILLE FROM CLIENTS_PHOTO WHERE CPHO_IDCLI = ${id}`);
    assert.equal(photos.length, 1);
    assert.match(photos[0].CPHO_EXTENSION, /^jpe?g$/i);
    assert.ok(Number(photos[0].TAILLE) > 1000 && Number(photos[0].TAILLE) < 100000, `photo of ${photos[0].TAILLE} bytes`);

    inscrits[taille.nom] = { id, page };
    assert.deepEqual(page.erreurs, []);
  }
});

test('the same visitor registering again is told "Vous êtes déjà inscrit" and nothing is added', async () => {
  for (const taille of [TELEPHONE, BUREAU]) {
    const v = VISITEURS[taille.nom];
    const avant = lignes(`SELECT COUNT(*) AS N FROM CLIENTS WHERE CLI_EMAIL = '${v.email}'`)[0].N;
    const page = await ouvrir(taille);
    await remplir(page, { ...v, ville: undefined, codePostal: taille === TELEPHONE ? '69002' : v.codePostal });
    await envoyer(page);
    const refus = page.locator('.envoi .message');
    await refus.getByText('Vous êtes déjà inscrit').waitFor();
    assert.equal(await refus.getAttribute('data-type'), 'erreur');
    assert.ok(await page.getByRole('button', { name: 'Envoyer mon inscription' }).isEnabled());
    assert.equal(lignes(`SELECT COUNT(*) AS N FROM CLIENTS WHERE CLI_EMAIL = '${v.email}'`)[0].N, avant);
    await lisible(page, `${taille.nom} duplicate`);
    await photo(page, taille, '5-duplicate');
    assert.deepEqual(page.erreurs, []);
    await page.close();
  }
});

test('after registering, the visitor logs in with the new code and pays an offer on the gateway', async () => {
  const { id, page } = inscrits[TELEPHONE.nom];
  assert.ok(page, 'the registration test left its page');
  await page.getByRole('button', { name: 'Voir les offres et payer en ligne' }).click();
  await page.getByRole('heading', { name: 'Nos offres en ligne' }).waitFor();
  // Only the tariffs the club sells on this form.
  const tarifs = await page.locator('article.offre').evaluateAll((as) => as.map((a) => Number(a.dataset.tarif)).sort());
  assert.deepEqual(tarifs, [410, 419]);
  await lisible(page, 'offers');
  await photo(page, TELEPHONE, '6-offers', { fullPage: true });

  // The monthly subscription: its first month today, the next ones debited from the new mandate.
  await page.locator('article.offre[data-tarif="410"]').getByRole('button', { name: /^Payer/ }).click();
  await page.waitForURL(`${gateway.page}*`);
  await page.getByText('39,90 €').waitFor();
  await page.getByRole('button', { name: 'Payer', exact: true }).click();
  await page.getByRole('heading', { name: 'Paiement accepté' }).waitFor();
  assert.match(page.url(), /\/APPLICATION\/ABONNEMENT\/[^#]*#\/paiement\?reference=\d+&/);
  await lisible(page, 'accepted');
  await photo(page, TELEPHONE, '7-paid');

  const paiements = lignes(`SELECT RCBA_MONTANT, RCBA_CODE_ERREUR FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = ${id}`);
  assert.deepEqual(paiements.map((p) => [Number(p.RCBA_MONTANT), Number(p.RCBA_CODE_ERREUR)]), [[39.9, 0]]);
  const vendues = lignes(`SELECT VTE_IDART FROM VENTE WHERE VTE_IDCLI = ${id}`);
  assert.ok(vendues.some((v) => Number(v.VTE_IDART) === 200), JSON.stringify(vendues));
  assert.deepEqual(page.erreurs, []);
  await page.close();
});

test('the web space\'s "Créer un compte" opens a web account, logs the visitor in, and refuses a second one', async () => {
  const compte = { nom: 'Moreau', prenom: 'Inès', email: 'ines.moreau@example.net', naissance: '1999-09-09', portable: '07 11 22 33 44', code: 'Soleil-2026' };
  // The club keeps names in capitals, a to z only: the greeting says "INèS".
  for (const [fois, attendu] of [[1, /^Bonjour INèS !$/], [2, 'Vous êtes déjà inscrit']]) {
    const erreurs = [];
    const page = await openPage(browser, TELEPHONE, erreurs);
    await page.goto(`${server.baseUrl}/APPLICATION/SERVEURWEB/`);
    await page.waitForSelector('body[data-pret]');
    // The browser keeps the web space's session: the first time's account is still logged in.
    const deconnexion = page.getByRole('button', { name: 'Se déconnecter' });
    if (await deconnexion.isVisible()) {
      await deconnexion.click();
      await page.getByRole('heading', { name: 'Connexion' }).waitFor();
    }
    await page.getByRole('link', { name: 'Créer un compte' }).click();
    await page.getByRole('heading', { name: 'Créer un compte' }).waitFor();
    await page.locator('#creation-nom').fill(compte.nom);
    await page.locator('#creation-prenom').fill(compte.prenom);
    await page.locator('#creation-email').fill(compte.email);
    await page.locator('#creation-naissance').fill(compte.naissance);
    await page.locator('#creation-portable').fill(compte.portable);
    await page.locator('#creation-code').fill(compte.code);
    await page.locator('#creation-confirmation').fill(compte.code);
    await page.getByLabel("J'accepte que le club me contacte par e-mail.").check();
    // The web space's header is drawn as a gradient, which the contrast check cannot read.
    if (fois === 1) await lisible(page, 'account creation', 'main *');
    await page.getByRole('button', { name: 'Créer mon compte' }).click();
    if (fois === 1) {
      await page.getByRole('heading', { name: attendu }).waitFor();
      const [prospect] = lignes(`SELECT ICLI_NOM, ICLI_PRENOM, ICLI_CONTACT_EMAIL, ICLI_CONTACT_SMS FROM INTERNET_CLIENTS WHERE ICLI_EMAIL = '${compte.email}'`);
      assert.deepEqual([prospect.ICLI_NOM, prospect.ICLI_PRENOM], ['MOREAU', 'INèS']);
      assert.deepEqual([Number(prospect.ICLI_CONTACT_EMAIL), Number(prospect.ICLI_CONTACT_SMS)], [1, 2]);
      await photo(page, TELEPHONE, '8-web-account');
    } else {
      await page.locator('main .message[data-type="erreur"]').getByText(attendu).waitFor();
      assert.equal(lignes(`SELECT COUNT(*) AS N FROM INTERNET_CLIENTS WHERE ICLI_EMAIL = '${compte.email}'`)[0].N, '1');
    }
    assert.deepEqual(erreurs, []);
    await page.close();
  }
});
