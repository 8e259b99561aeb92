// The interactive kiosk in Chromium against the real server: a card presented at the reader
// (its row written into the database by scripts/present-card) shows the member, the idle delay
// brings the kiosk home, a member signs in on the on-screen keyboard, the language changes, and
// the push channel comes back after the server restarts its interfaces.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';

// A short idle delay keeps the test short; the demo's kiosk waits a minute.
const IDLE_SECONDS = 4;

let server;
let browser;
let page;
const errors = [];

async function pushChannelReady() {
  await page.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
}

async function typeOnScreen(text) {
  for (const ch of text) await page.click(`#clavier button[data-touche="${ch}"]`);
}

before(async () => {
  server = await startValdrix({
    name: 'kiosk',
    prepare: (database) => runSql(database, [`UPDATE BORNE_INTERACTIVE SET BINT_DELAI = ${IDLE_SECONDS} WHERE BINT_ID = 4000`]),
  });
  browser = await launchBrowser();
  page = await openPage(browser, { width: 1280, height: 900 }, errors, { consoleErrors: false });
  const response = await page.goto(`${server.baseUrl}/application/borne/`);
  assert.equal(response.status(), 200);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test('the home screen shows the club with its logo and background, in French', async () => {
  await page.waitForSelector('#logo:not([hidden])');
  assert.match(await page.getAttribute('#logo', 'src'), /\/logo4000\.jpg$/);
  assert.equal(await page.evaluate(() => document.getElementById('logo').naturalWidth > 0), true);
  assert.match(await page.evaluate(() => document.body.style.backgroundImage), /fond4000\.jpg/);
  assert.equal(await page.textContent('#titre-accueil'), 'Bienvenue');
  await pushChannelReady();
  assert.deepEqual(errors, []);
});

test('a card presented at the reader shows its member', async () => {
  await pushChannelReady();
  server.presentCard(100001);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 5000 });
  assert.equal(await page.textContent('#membre-nom'), 'Léa MARTIN');
  assert.match(await page.getAttribute('#membre-photo', 'src'), /\/client1000\.jpg$/);
  await page.waitForFunction(() => document.getElementById('membre-photo').naturalWidth > 0);
});

test('the idle delay brings the kiosk back home', async () => {
  // Still on Léa's welcome: nobody touches the screen.
  await page.waitForSelector('#decompte:not([hidden])', { timeout: IDLE_SECONDS * 1000 + 5000 });
  await page.waitForSelector('#ecran-accueil:not([hidden])', { timeout: IDLE_SECONDS * 1000 + 5000 });
  assert.equal(await page.isHidden('#ecran-membre'), true);
  assert.equal(await page.isHidden('#decompte'), true);
});

test('an unknown card says so and logs nobody in', async () => {
  server.presentCard(987654);
  await page.waitForSelector('#message-accueil:not([hidden])', { timeout: 5000 });
  assert.match(await page.textContent('#message-accueil'), /Carte non reconnue/);
  assert.equal(await page.isHidden('#ecran-membre'), true);
});

test('a member signs in with the on-screen keyboard, and out', async () => {
  await page.click('#bouton-code');
  await page.waitForSelector('#ecran-connexion:not([hidden])');
  await typeOnScreen('1001');
  await page.click('#code');
  await typeOnScreen('0000');
  await page.click('#bouton-valider');
  await page.waitForSelector('#message-connexion:not([hidden])');
  assert.match(await page.textContent('#message-connexion'), /incorrect/);
  assert.equal(await page.inputValue('#code'), '');

  await typeOnScreen('5678');
  await page.click('#bouton-valider');
  await page.waitForSelector('#ecran-membre:not([hidden])');
  assert.equal(await page.textContent('#membre-nom'), 'Karim DUBOIS');
  assert.equal(await page.isVisible('#membre-equipe'), true);

  await page.click('#bouton-deconnexion');
  await page.waitForSelector('#ecran-accueil:not([hidden])');
});

test('the e-mail address is typed with letters and signs', async () => {
  await page.click('#bouton-code');
  await typeOnScreen('lea.martin@example.org'.replace('.org', ''));
  await page.click('#clavier button[data-touche=".fr"]');
  assert.equal(await page.inputValue('#identifiant'), 'lea.martin@example.fr');
  await page.click('#clavier button[data-touche="⌫"]');
  await page.click('#clavier button[data-touche="⌫"]');
  await page.click('#clavier button[data-touche="⌫"]');
  await page.click('#clavier button[data-touche=".com"]');
  assert.equal(await page.inputValue('#identifiant'), 'lea.martin@example.com');
  await page.click('#bouton-annuler');
  await page.waitForSelector('#ecran-accueil:not([hidden])');
});

test('the language changes the texts and the keyboard', async () => {
  await page.click('#langues button[data-langue="eng"]');
  await page.waitForFunction(() => document.getElementById('titre-accueil').textContent === 'Welcome');
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  await page.click('#bouton-code');
  // English keyboards start with QWERTY.
  assert.equal(await page.textContent('#clavier .rangee:nth-child(2) button:first-child'), 'q');
  await page.click('#bouton-annuler');
  await page.click('#langues button[data-langue="fra"]');
  await page.waitForFunction(() => document.getElementById('titre-accueil').textContent === 'Bienvenue');
});

function starts() {
  return server.log().split('Serveur VALDRIX démarré sur le port').length - 1;
}

async function waitFor(condition, timeout = 30000) {
  const end = Date.now() + timeout;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out:\n${server.log()}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

test('the push channel comes back after the server restarts', async () => {
  await pushChannelReady();
  const before = starts();
  server.signal('SIGHUP');
  await page.waitForSelector('#etat-canal[data-etat="erreur"]', { timeout: 15000 });
  // The server listens to card events again once it says it started.
  await waitFor(() => starts() > before);
  await pushChannelReady();
  server.presentCard(100002);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 5000 });
  assert.equal(await page.textContent('#membre-nom'), 'Karim DUBOIS');
  assert.deepEqual(errors, []);
});
