// The instant-planning screen beside the turnstile, in Chromium against the real server: a card
// presented at the turnstile's reader (written into the database by scripts/present-card) shows
// the member with the day's reservations, a lost card is refused, a class about to start is
// booked from the screen, and the screen goes back to its welcome by itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';

// A short general delay keeps the test short; a long inactivity delay keeps a member who
// touches the screen from being sent home while the test books.
const GENERAL_SECONDS = 5;
const INACTIVE_SECONDS = 60;
// Slots of the test, placed around the time the test runs and always inside today, so that
// they are "today's reservations" and "classes about to start" whatever the hour.
const RESERVED_SLOT = 990001;
const BOOKABLE_SLOT = 990002;
const LEA_RESERVATION = 990010;
const END_OF_DAY = 'DATEADD(-1 SECOND TO CAST(CURRENT_DATE + 1 AS TIMESTAMP))';

let server;
let browser;
let page;
const errors = [];

// The turnstile's reader: a card for the instant-planning screens.
function presentCard(card) {
  server.presentCard(card, ['--planning']);
}

async function pushChannelReady() {
  await page.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
}

async function showsWelcome() {
  await page.waitForSelector('#ecran-accueil:not([hidden])', { timeout: (GENERAL_SECONDS + 10) * 1000 });
}

function slot(id, task, start, end) {
  return 'INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_IDEMP, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) '
    + `VALUES (${id}, ${task}, 5022, 3020, ${start}, ${end}, 10, 1001)`;
}

before(async () => {
  server = await startValdrix({
    name: 'acces',
    prepare: (database) => runSql(database, [
      `UPDATE VALDRIX SET VLDR_PLG_DELAI_GENERAL = ${GENERAL_SECONDS}, VLDR_PLG_DELAI_INACTIF = ${INACTIVE_SECONDS}, `
        + 'VLDR_PLG_CONFIRMER_ACTIVE = -1, VLDR_PLG_ANNULER = -1, VLDR_PLG_BLOQUER_PASSAGE = 0',
      // Pilates that began five minutes ago, booked by Léa.
      slot(RESERVED_SLOT, 5031, 'DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP)',
        `MINVALUE(DATEADD(40 MINUTE TO CURRENT_TIMESTAMP), ${END_OF_DAY})`),
      'INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_CREATION_IDCTR) '
        + `VALUES (${LEA_RESERVATION}, ${RESERVED_SLOT}, 1000, 'MARTIN Léa', 1, 1001)`,
      // Zumba starting in twenty minutes (or just before midnight), free to book.
      slot(BOOKABLE_SLOT, 5034, `MINVALUE(DATEADD(20 MINUTE TO CURRENT_TIMESTAMP), DATEADD(-4 MINUTE TO CAST(CURRENT_DATE + 1 AS TIMESTAMP)))`,
        END_OF_DAY),
      'DELETE FROM T_PLANNING_TV',
    ]),
  });
  browser = await launchBrowser();
  page = await openPage(browser, { width: 1280, height: 900 }, errors);
  const response = await page.goto(`${server.baseUrl}/application/acces/`);
  assert.equal(response.status(), 200);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test('the welcome screen waits for a card, with the push channel open and no error', async () => {
  await pushChannelReady();
  assert.equal(await page.isVisible('#ecran-accueil'), true);
  assert.match(await page.textContent('#ecran-accueil'), /Présentez votre carte/);
  assert.equal(await page.isHidden('#ecran-membre'), true);
  assert.deepEqual(errors, []);
});

test("a valid card shows the member, today's reservations and opens the way", async () => {
  await pushChannelReady();
  presentCard(100001);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 10000 });
  assert.equal(await page.textContent('#membre-nom'), 'Léa MARTIN');

  const reserved = page.locator(`#actives li[data-id-planning="${RESERVED_SLOT}"]`);
  await reserved.waitFor();
  assert.match(await reserved.textContent(), /Pilates/);
  assert.match(await reserved.textContent(), /1 \/ 10 places/);
  assert.equal(await reserved.getAttribute('data-id-reservation'), String(LEA_RESERVATION));
  // The classes about to start include the free one, with its booking button.
  const bookable = page.locator(`#disponibles li[data-id-planning="${BOOKABLE_SLOT}"]`);
  await bookable.waitFor();
  assert.equal(await bookable.locator('button.bouton-reserver').textContent(), 'Réserver');
  // The one she holds is marked, not offered again.
  const held = page.locator(`#disponibles li[data-id-planning="${RESERVED_SLOT}"]`);
  await held.waitFor();
  assert.equal(await held.locator('button').count(), 0);
  assert.match(await held.textContent(), /Déjà réservé/);

  await page.waitForSelector('#passage:not([hidden])');
  assert.equal(await page.getAttribute('#passage', 'data-type'), 'ouvert');
  assert.match(await page.textContent('#passage'), /Passage ouvert/);
  await showsWelcome();
});

test('a lost card is refused, then the welcome comes back', async () => {
  presentCard(100099);
  await page.waitForSelector('#ecran-refus:not([hidden])', { timeout: 10000 });
  assert.match(await page.textContent('#ecran-refus'), /Accès refusé/);
  assert.equal(await page.isHidden('#ecran-membre'), true);
  await showsWelcome();
});

test('a class about to start is booked from the screen after confirmation', async () => {
  presentCard(100001);
  const button = page.locator(`#disponibles li[data-id-planning="${BOOKABLE_SLOT}"] button.bouton-reserver`);
  await button.waitFor({ timeout: 10000 });

  // Declining the confirmation books nothing.
  await button.click();
  await page.waitForSelector('#confirmation[open]');
  assert.match(await page.textContent('#confirmation-texte'), /Zumba/);
  await page.click('#confirmation-non');
  await page.waitForSelector('#confirmation:not([open])', { state: 'attached' });
  assert.equal(await page.locator(`#actives li[data-id-planning="${BOOKABLE_SLOT}"]`).count(), 0);

  await button.click();
  await page.click('#confirmation-oui');
  const booked = page.locator(`#actives li[data-id-planning="${BOOKABLE_SLOT}"]`);
  await booked.waitFor({ timeout: 10000 });
  assert.match(await booked.textContent(), /Zumba/);
  assert.match(await booked.textContent(), /Réservé/);
  assert.match(await page.textContent('#message-membre'), /C'est noté/);
  await page.locator(`#disponibles li[data-id-planning="${BOOKABLE_SLOT}"]`).getByText('Déjà réservé').waitFor();

  const rows = server.sql([
    `SELECT 'ROW', PDEC_IDCLI, PDEC_NOMBRE, PDEC_ANNULATION_DATE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${BOOKABLE_SLOT}`,
  ]);
  assert.match(rows, /ROW\s+1000\s+1\s+<null>/);
  assert.equal(rows.split('ROW').length - 1, 1);
});

test('the member cancels a reservation of the day', async () => {
  // Still on Léa's screen from the booking, the inactivity delay running.
  const booked = page.locator(`#actives li[data-id-planning="${BOOKABLE_SLOT}"]`);
  await booked.locator('button.bouton-annuler').click();
  await page.waitForSelector('#confirmation[open]');
  await page.click('#confirmation-oui');
  await booked.getByText('Annulée').waitFor({ timeout: 10000 });
  assert.equal(await booked.locator('button').count(), 0);
  const rows = server.sql([
    `SELECT 'ROW', PDEC_ANNULATION_CLIENT FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${BOOKABLE_SLOT} AND PDEC_ANNULATION_DATE IS NOT NULL`,
  ]);
  assert.match(rows, /ROW\s+-1/);
  // Free again: offered to book once more.
  await page.locator(`#disponibles li[data-id-planning="${BOOKABLE_SLOT}"] button.bouton-reserver`).waitFor();
  await page.click('#bouton-terminer');
  await showsWelcome();
});

test('without a touch the welcome comes back after the general delay, announced', async () => {
  presentCard(100003);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 10000 });
  assert.equal(await page.textContent('#membre-nom'), 'Sophie LEROY');
  const shown = Date.now();
  await page.waitForSelector('#decompte:not([hidden])', { timeout: (GENERAL_SECONDS + 5) * 1000 });
  await showsWelcome();
  // Not sent home at once: the member had the general delay to read (a second of slack).
  assert.ok(Date.now() - shown >= (GENERAL_SECONDS - 1) * 1000);
  assert.equal(await page.isHidden('#decompte'), true);
  assert.deepEqual(errors, []);
});
