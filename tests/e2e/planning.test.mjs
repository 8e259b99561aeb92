// The planning TV in Chromium against the real server: the demo screen turns through its panels
// of classes, a reservation made or cancelled by another program (a second connection to the
// club database) reaches the live feed without reloading the page and changes the class's
// places in place, and a screen without configuration says so.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';

const PAGE_SECONDS = 6;
// A Body Pump class of today, later than now (or just before midnight), with two live
// reservations and a cancelled one. It shows on the panels "Aujourd'hui" (5060) and "Vélo et
// Body Pump" (5062), not on the week from tomorrow (5061).
const SLOT = 990101;
const TODAY = 5060;
const TODAY_TITLE = "Aujourd'hui";

let server;
let browser;
let page;
const errors = [];

function places(panel, taken) {
  return `#panneau[data-id-panneau="${panel}"] .cours[data-id="${SLOT}"] .cours-places[data-taken="${taken}"]`;
}

// Waits until the "today" panel comes up afresh, so that the next few seconds show it.
async function todayComesUp() {
  await page.waitForFunction((t) => document.getElementById('titre-panneau').textContent !== t, TODAY_TITLE, { timeout: PAGE_SECONDS * 4000 });
  await page.waitForFunction((t) => document.getElementById('titre-panneau').textContent === t, TODAY_TITLE, { timeout: PAGE_SECONDS * 4000 });
  await page.waitForSelector(`#panneau[data-id-panneau="${TODAY}"] .cours[data-id="${SLOT}"]`);
}

before(async () => {
  const start = 'MINVALUE(DATEADD(90 MINUTE TO CURRENT_TIMESTAMP), DATEADD(-50 MINUTE TO CAST(CURRENT_DATE + 1 AS TIMESTAMP)))';
  const booking = (id, client, name, cancelled) => 'INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, '
    + `PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_CREATION_IDCTR, PDEC_ANNULATION_DATE) VALUES (${id}, ${SLOT}, ${client}, '${name}', 1, 1001, `
    + `${cancelled ? 'CURRENT_TIMESTAMP' : 'NULL'})`;
  server = await startValdrix({
    name: 'planning',
    prepare: (database) => runSql(database, [
      `UPDATE TV_PLANNING SET TPLA_TEMPS_PAGE = ${PAGE_SECONDS}, TPLA_RESERVATION = -1, TPLA_RESERVATION_PHOTO = -1, TPLA_RESERVATION_NOM = -1 WHERE TPLA_ID = 5050`,
      // The two panels that show the class, one after the other.
      'UPDATE TV_PLANNING_AFFICHAGE SET TPAF_ORDRE = 9 WHERE TPAF_ID = 5061',
      'INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_IDEMP, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE, PLAN_CREATION_IDCTR) '
        + `VALUES (${SLOT}, 5032, 5020, 3020, ${start}, DATEADD(45 MINUTE TO ${start}), 12, 1001)`,
      booking(990111, 1001, 'DUBOIS Karim', false),
      booking(990112, 1003, 'NGUYEN Thomas', false),
      booking(990113, 1002, 'LEROY Sophie', true),
      'DELETE FROM T_PLANNING_TV',
    ]),
  });
  browser = await launchBrowser();
  page = await openPage(browser, { width: 1920, height: 1080 }, errors);
  const response = await page.goto(`${server.baseUrl}/application/planning/`);
  assert.equal(response.status(), 200);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

test("the screen shows today's classes in the club's colours, then turns to the other panels", async () => {
  await page.waitForSelector(`#panneau[data-id-panneau="${TODAY}"] .cours[data-id="${SLOT}"]`, { timeout: 20000 });
  assert.equal(await page.textContent('#titre-panneau'), TODAY_TITLE);
  const slot = page.locator(`#panneau .cours[data-id="${SLOT}"]`);
  assert.equal(await slot.locator('.cours-activite').textContent(), 'Body Pump');
  assert.match(await slot.locator('.cours-lieu').textContent(), /Studio 1 · avec Karim/);
  assert.equal(await slot.locator('.cours-places').textContent(), '2 / 12 places');
  assert.match(await slot.locator('.cours-debut').textContent(), /^\d\d:\d\d$/);
  assert.equal(await slot.locator('.cours-fin').count(), 1);
  // The activity's colour (Windows 0x2828C6) and the screen's theme.
  assert.equal(await slot.evaluate((el) => el.style.getPropertyValue('--couleur-cours').toUpperCase()), '#C62828');
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.entete')).backgroundColor), 'rgb(74, 74, 74)');
  // The live feed is on: the demo screen shows names and photos.
  assert.equal(await page.isVisible('#fil'), true);

  // Then the panel of two activities over three days, and the week from tomorrow by day.
  await page.waitForFunction(() => document.getElementById('titre-panneau').textContent === 'Vélo et Body Pump', null, { timeout: PAGE_SECONDS * 3000 });
  const activities = new Set(await page.locator('#panneau .cours-activite').allTextContents());
  assert.ok(activities.has('Body Pump'));
  for (const a of activities) assert.ok(['Body Pump', 'Vélo RPM'].includes(a), a);
  await page.waitForFunction(() => document.getElementById('titre-panneau').textContent === 'Cette semaine', null, { timeout: PAGE_SECONDS * 3000 });
  // One column a day that has classes (the demo plans a week from the day it was made).
  const days = await page.locator('#panneau .jour').count();
  assert.ok(days >= 2 && days <= 7, String(days));
  assert.equal(await page.locator('#panneau .jour-titre').count(), days);
  assert.equal(await page.locator(`#panneau .cours[data-id="${SLOT}"]`).count(), 0);
  // This panel shows neither the end of the classes nor their coach.
  assert.equal(await page.locator('#panneau .cours-fin').count(), 0);
  assert.doesNotMatch(await page.textContent('#panneau'), /avec Karim/);
  assert.deepEqual(errors, []);
});

test('a reservation made elsewhere reaches the live feed with the photo, and the places change in place', async () => {
  await page.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
  await page.evaluate(() => { window.pasRecharge = true; });
  await todayComesUp();
  assert.equal(await page.textContent(`#panneau .cours[data-id="${SLOT}"] .cours-places`), '2 / 12 places');
  // Marks the element on screen: only a change made in place keeps the mark.
  await page.$eval(`#panneau .cours[data-id="${SLOT}"] .cours-places`, (el) => { el.dataset.marque = 'avant'; });

  server.sql(['INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_CREATION_IDCTR) '
    + `VALUES (990120, ${SLOT}, 1000, 'MARTIN Léa', 1, 1001)`]);
  const entry = page.locator(`#fil-liste .fil-entree[data-id-planning="${SLOT}"]`).first();
  await entry.waitFor({ timeout: PAGE_SECONDS * 1000 });
  assert.match(await entry.locator('.fil-texte').textContent(), /^MARTIN Léa a réservé Body Pump à \d\d:\d\d$/);
  assert.match(await entry.locator('img.fil-photo').getAttribute('src'), /\/plgcli1000\.jpg$/);
  // Still the same panel on screen: the count changed without waiting for the next turn.
  await page.waitForSelector(`${places(TODAY, 3)}[data-marque="avant"]`, { timeout: PAGE_SECONDS * 1000 });
  assert.equal(await page.textContent(`#panneau .cours[data-id="${SLOT}"] .cours-places`), '3 / 12 places');
  await entry.locator('img.fil-photo').evaluate((img) => (img.complete ? null : new Promise((ok) => { img.onload = ok; img.onerror = ok; })));
  assert.ok(await entry.locator('img.fil-photo').evaluate((img) => img.naturalWidth > 0));
  assert.equal(await page.evaluate(() => window.pasRecharge), true);
});

test('a cancellation made elsewhere is shown as such and frees the place', async () => {
  // The class is on screen (today's panel, or the next one that shows it too).
  await page.waitForSelector(`#panneau .cours[data-id="${SLOT}"]`, { timeout: PAGE_SECONDS * 3000 });
  server.sql([`UPDATE PLANNING_DETAIL_CLIENT SET PDEC_ANNULATION_CLIENT = -1, PDEC_ANNULATION_DATE = CURRENT_TIMESTAMP WHERE PDEC_ID = 990111`]);
  const entry = page.locator('#fil-liste .fil-entree.annulation').first();
  await entry.waitFor({ timeout: PAGE_SECONDS * 1000 });
  assert.match(await entry.locator('.fil-texte').textContent(), /^DUBOIS Karim a annulé Body Pump à \d\d:\d\d$/);
  await page.waitForSelector(`#panneau .cours[data-id="${SLOT}"] .cours-places[data-taken="2"]`, { timeout: PAGE_SECONDS * 2000 });
  // The newest change comes first.
  assert.equal(await page.locator('#fil-liste .fil-entree').count(), 2);
  assert.equal(await page.evaluate(() => window.pasRecharge), true);
  assert.deepEqual(errors, []);
});

test('a screen without configuration says so calmly', async () => {
  server.sql(['DELETE FROM TV_PLANNING']);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('attente-titre').textContent === 'Écran non configuré', null, { timeout: 15000 });
  assert.equal(await page.isHidden('#panneau'), true);
  assert.equal(await page.isVisible('#ecran-attente'), true);
  assert.deepEqual(errors, []);
});
