// The instant-planning screen beside the turnstile, in Chromium against the real server: a card
// presented at the turnstile's reader (written into the database by scripts/present-card) shows
// the member with the day's reservations, a lost card is refused, a class about to start is
// booked from the screen, and the screen goes back to its welcome by itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts, inside, intersect, layout, pictographs, textPlacement } from './lib/legibility.mjs';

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
// The screen beside the turnstile, touched at arm's length and read from a metre.
const SCREEN = { width: 1280, height: 800 };
// WCAG's minimum for body text.
const MIN_CONTRAST = 4.5;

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

function slot(id, task, start, end, places = 10) {
  return 'INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_IDEMP, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) '
    + `VALUES (${id}, ${task}, 5022, 3020, ${start}, ${end}, ${places}, 1001)`;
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
  page = await openPage(browser, SCREEN, errors);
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

// What a member sees of the screen at its real size: everything inside the viewport, nothing
// drawn with a font the machine lacks, every text legible against what lies behind it.
async function assertLegible(screen) {
  const shown = await layout(page);
  assert.ok(shown.scroll.width <= shown.viewport.width, `${screen}: scrolls sideways (${shown.scroll.width} px)`);
  assert.ok(shown.scroll.height <= shown.viewport.height, `${screen}: ${shown.scroll.height} px tall`);
  assert.deepEqual(await pictographs(page), [], `${screen}: characters needing an emoji font`);
  const poor = (await contrasts(page, 'body *')).filter((c) => c.ratio < MIN_CONTRAST);
  assert.deepEqual(poor.map((c) => `${c.text} ${c.ratio.toFixed(2)}`), [], `${screen}: texts below ${MIN_CONTRAST}:1`);
}

test('the welcome and the refusal fit the screen, legible, their pictures drawn as SVG', async () => {
  await pushChannelReady();
  await showsWelcome();
  await assertLegible('welcome');

  presentCard(100099);
  await page.waitForSelector('#ecran-refus:not([hidden])', { timeout: 10000 });
  const icons = await page.locator('#ecran-refus svg').evaluateAll((svgs) => svgs.map((s) => {
    const r = s.getBoundingClientRect();
    return { width: r.width, height: r.height };
  }));
  assert.equal(icons.length, 1, 'the refusal shows one picture');
  assert.ok(icons[0].width >= 48 && icons[0].height >= 48, `refusal picture of ${JSON.stringify(icons[0])}`);
  await assertLegible('refusal');
  await showsWelcome();
});

// A busy day for Thomas: four reservations today, one of them cancelled, and among the classes
// about to start a full one with a long name (offered on its waiting list) and a cycling class
// two places into twelve.
const BUSY = {
  slots: [990101, 990102, 990103, 990104],
  cancelled: 990103,
  longTask: 990150,
  longName: 'Renforcement musculaire postural et étirements profonds',
  fullSlot: 990105,
  cyclingSlot: 990106,
};

function busyDay() {
  const inMinutes = (m, k) => `MINVALUE(DATEADD(${m} MINUTE TO CURRENT_TIMESTAMP), DATEADD(-${k} MINUTE TO CAST(CURRENT_DATE + 1 AS TIMESTAMP)))`;
  const booking = (id, slotId, who, name, places = 1) => 'INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_CREATION_IDCTR) '
    + `VALUES (${id}, ${slotId}, ${who}, '${name}', ${places}, 1001)`;
  const tasks = [5030, 5032, 5033, 5031];
  return [
    'DELETE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDCLI = 1003',
    ...BUSY.slots.flatMap((id, i) => [
      slot(id, tasks[i], inMinutes(150 + 30 * i, 16 - 4 * i), `MINVALUE(DATEADD(${195 + 30 * i} MINUTE TO CURRENT_TIMESTAMP), ${END_OF_DAY})`),
      booking(id + 100, id, 1003, 'NGUYEN Thomas'),
    ]),
    `UPDATE PLANNING_DETAIL_CLIENT SET PDEC_ANNULATION_CLIENT = -1, PDEC_ANNULATION_DATE = CURRENT_TIMESTAMP WHERE PDEC_ID = ${BUSY.cancelled + 100}`,
    'INSERT INTO PLANNING_TACHE (PTAC_ID, PTAC_LIBELLE, PTAC_COULEUR, PTAC_IDPGRO, PTAC_INTERNET, PTAC_IDPREG) '
      + `VALUES (${BUSY.longTask}, '${BUSY.longName}', 8421376, 5001, -1, 5010)`,
    slot(BUSY.fullSlot, BUSY.longTask, inMinutes(30, 3), END_OF_DAY, 12),
    booking(BUSY.fullSlot + 100, BUSY.fullSlot, 1001, 'DUBOIS Karim', 12),
    slot(BUSY.cyclingSlot, 5033, inMinutes(50, 2), END_OF_DAY, 12),
    booking(BUSY.cyclingSlot + 100, BUSY.cyclingSlot, 1002, 'LEROY Sophie', 2),
  ];
}

test('a busy day fits the screen: "Terminer" in reach, long names beside their buttons', async () => {
  server.sql(busyDay());
  await pushChannelReady();
  presentCard(100004);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 10000 });
  assert.equal(await page.textContent('#membre-nom'), 'Thomas NGUYEN');
  for (const id of BUSY.slots) await page.locator(`#actives li[data-id-planning="${id}"]`).waitFor({ state: 'attached' });
  const full = page.locator(`#disponibles li[data-id-planning="${BUSY.fullSlot}"]`);
  await full.waitFor({ state: 'attached' });

  await assertLegible('busy day');
  const shown = await layout(page, { terminer: '#bouton-terminer' });
  assert.ok(inside(shown.boxes.terminer, shown.viewport), `"Terminer" at ${JSON.stringify(shown.boxes.terminer)}`);
  // Within reach means nothing drawn over it either.
  const { left, top, width, height } = shown.boxes.terminer;
  assert.equal(await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest('button')?.id, [left + width / 2, top + height / 2]), 'bouton-terminer');

  // A list longer than its column scrolls inside it, and says so where it is cut.
  for (const list of ['#actives', '#disponibles']) {
    const { cut, hint } = await page.locator(list).evaluate((ul) => ({
      cut: ul.scrollHeight > ul.clientHeight + 1,
      hint: [...ul.closest('section').querySelectorAll('*')].some((el) => el.checkVisibility()
        && /défiler|glissez/i.test(el.textContent) && el.getBoundingClientRect().bottom <= window.innerHeight),
    }));
    assert.ok(!cut || hint, `${list} is cut with no hint to scroll`);
  }

  // The cancelled reservation takes less room than a live one.
  const heights = await page.locator('#actives li').evaluateAll((lis) => lis.map((li) => ({
    id: li.dataset.idPlanning, height: li.getBoundingClientRect().height,
  })));
  const cancelled = heights.find((h) => h.id === String(BUSY.cancelled)).height;
  const live = heights.filter((h) => BUSY.slots.includes(Number(h.id)) && h.id !== String(BUSY.cancelled));
  assert.equal(live.length, 3);
  for (const h of live) assert.ok(cancelled < h.height * 0.75, `cancelled ${cancelled} px beside ${h.height} px`);

  // The long name stays clear of the waiting-list button, and the places hold on one line.
  const button = full.getByRole('button', { name: /liste d'attente/i });
  assert.equal((await button.textContent()).trim(), "Liste d'attente");
  const buttonBox = await button.boundingBox();
  const name = await textPlacement(page, `#disponibles li[data-id-planning="${BUSY.fullSlot}"]`, BUSY.longName);
  assert.ok(name, 'the long name is in its row');
  const buttonRect = { left: buttonBox.x, top: buttonBox.y, right: buttonBox.x + buttonBox.width, bottom: buttonBox.y + buttonBox.height };
  assert.equal(intersect(name.box, buttonRect), false, `name ${JSON.stringify(name.box)} over button ${JSON.stringify(buttonRect)}`);
  for (const [id, places] of [[BUSY.fullSlot, '12 / 12 places'], [BUSY.cyclingSlot, '2 / 12 places']]) {
    const placed = await textPlacement(page, `#disponibles li[data-id-planning="${id}"]`, places);
    assert.ok(placed, `"${places}" shown`);
    assert.equal(placed.lines, 1, `"${places}" over ${placed.lines} lines`);
  }

  await page.click('#bouton-terminer');
  await showsWelcome();
  assert.deepEqual(errors, []);
});
