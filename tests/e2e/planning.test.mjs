// The planning TV in Chromium against the real server: the demo screen turns through its panels
// of classes, a reservation made or cancelled by another program (a second connection to the
// club database) reaches the live feed without reloading the page and changes the class's
// places in place, and a screen without configuration says so. The screen is a 1920 × 1080
// television read from across the room: every class of a panel must come whole on screen while
// the panel is up, in large enough, contrasted enough type.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts } from './lib/legibility.mjs';

const PAGE_SECONDS = 6;
// A Body Pump class of today, later than now (or just before midnight), with two live
// reservations and a cancelled one. It shows on the panels "Aujourd'hui" (5060) and "Vélo et
// Body Pump" (5062), not on the week from tomorrow (5061).
const SLOT = 990101;
const TODAY = 5060;
const TODAY_TITLE = "Aujourd'hui";
const PANELS = [5060, 5061, 5062];

let server;
let browser;
let page;
const errors = [];

function places(panel, taken) {
  return `#panneau[data-id-panneau="${panel}"] .cours[data-id="${SLOT}"] .cours-places[data-taken="${taken}"]`;
}

// What the screen shows at this instant: for each visible element of `selector`, its "data-id"
// (else its text) and whether its box is whole on screen, inside the viewport and every box that
// clips it; the panel and its page marker; whether the page scrolls. One look, so that a page
// turning meanwhile cannot mix two pages.
async function look(selector) {
  return page.evaluate((sel) => {
    const items = [...document.querySelectorAll(sel)].filter((el) => el.checkVisibility()).map((el) => {
      let view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
      for (let e = el.parentElement; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
        const b = e.getBoundingClientRect();
        view = { left: Math.max(view.left, b.left), top: Math.max(view.top, b.top), right: Math.min(view.right, b.right), bottom: Math.min(view.bottom, b.bottom) };
      }
      const r = el.getBoundingClientRect();
      const whole = r.width > 0 && r.height > 0 && r.left >= view.left - 1 && r.top >= view.top - 1
        && r.right <= view.right + 1 && r.bottom <= view.bottom + 1;
      return { id: el.dataset.id ?? el.textContent.trim(), whole };
    });
    const panel = document.getElementById('panneau');
    const marker = document.getElementById('page-panneau');
    const doc = document.documentElement;
    return {
      items,
      panel: panel.checkVisibility() ? Number(panel.dataset.idPanneau) : null,
      marker: marker && marker.checkVisibility() ? marker.textContent.trim() : '',
      scrolls: doc.scrollHeight > innerHeight || doc.scrollWidth > innerWidth,
    };
  }, selector);
}

// The classes of the panel on screen: those whole on screen, and those laid out but cut or pushed
// out of sight.
async function onScreen() {
  const { items, ...state } = await look('#panneau .cours');
  return { ...state, whole: items.filter((c) => c.whole).map((c) => c.id), cut: items.filter((c) => !c.whole).map((c) => c.id) };
}

// The classes of a panel as the server lists them for the screen.
async function panelClasses(idPanel) {
  const response = await fetch(`${server.baseUrl}/application/planning/json`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ type: 60001, idSession: '', idPanel }),
  });
  const answer = await response.json();
  assert.equal(answer.idErreur, 0);
  return answer.data.map((c) => String(c.id));
}

function todayText() {
  const d = new Date();
  return `${String(d.getDate()).padStart(2, '0')}-${String(d.getMonth() + 1).padStart(2, '0')}-${d.getFullYear()}`;
}

// Waits until the "today" panel comes up afresh, so that the next few seconds show it. A whole
// turn of the panels takes as many pages as the demo's week of classes fills: ten at most.
async function todayComesUp() {
  const turn = PAGE_SECONDS * 10000;
  await page.waitForFunction((t) => document.getElementById('titre-panneau').textContent !== t, TODAY_TITLE, { timeout: turn });
  await page.waitForFunction((t) => document.getElementById('titre-panneau').textContent === t, TODAY_TITLE, { timeout: turn });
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
      // The club's own small logo (32 × 32), which a television must not blow up.
      "UPDATE TV_PLANNING SET TPLA_LOGO = (SELECT CTR_LOGO FROM CENTRE WHERE CTR_ID = 1001), TPLA_LOGO_EXTENSION = '.jpg' WHERE TPLA_ID = 5050",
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

test('over one turn of the panels every class of each comes whole on screen, in marked pages when they do not fit', async () => {
  const expected = new Map();
  for (const id of PANELS) expected.set(id, new Set(await panelClasses(id)));
  const deadline = Date.now() + PAGE_SECONDS * 1000 * 20;
  // From a panel coming up afresh until it comes back.
  let now = await onScreen();
  const leaving = now.panel;
  while (now.panel === leaving) {
    assert.ok(Date.now() < deadline, 'the panels do not turn');
    now = await onScreen();
  }
  const visits = [];
  const faults = [];
  const states = new Set();
  let todayHeader = null;
  for (;;) {
    assert.ok(Date.now() < deadline, 'the turn of the panels does not end');
    if (now.panel !== visits.at(-1)?.panel) {
      if (visits.length > 0 && now.panel === visits[0].panel) break;
      visits.push({ panel: now.panel, whole: new Set(), markers: new Set() });
    }
    const visit = visits.at(-1);
    for (const id of now.whole) visit.whole.add(id);
    visit.markers.add(now.marker);
    if (now.cut.length > 0) faults.push(`panel ${now.panel} page ${now.marker}: classes cut or out of sight ${now.cut}`);
    if (now.scrolls) faults.push(`panel ${now.panel} page ${now.marker}: the page scrolls`);
    const state = `${now.panel} ${now.marker}`;
    if (!states.has(state)) {
      states.add(state);
      for (const c of await contrasts(page, 'body *')) {
        if (c.ratio < 4.5) faults.push(`panel ${now.panel} page ${now.marker}: "${c.text}" at ${c.ratio.toFixed(2)}:1`);
      }
      todayHeader ??= await page.evaluate((today) => {
        const columns = [...document.querySelectorAll('#panneau .jour')];
        const mine = columns.find((c) => c.dataset.date === today);
        const others = columns.filter((c) => c !== mine);
        if (!mine || others.length === 0) return null;
        const look = (column) => {
          const s = getComputedStyle(column.querySelector('.jour-titre'));
          const c = getComputedStyle(column);
          return { fill: s.backgroundColor, outline: [s, c].some((x) => x.outlineStyle !== 'none' && parseFloat(x.outlineWidth) > 0), ring: s.boxShadow !== 'none' || c.boxShadow !== 'none' };
        };
        return { today: look(mine), others: others.map(look) };
      }, todayText());
    }
    await page.waitForTimeout(100);
    now = await onScreen();
  }
  assert.deepEqual(faults, []);
  assert.deepEqual(visits.map((v) => v.panel).sort(), [...PANELS].sort());
  for (const visit of visits) {
    const wanted = expected.get(visit.panel);
    assert.ok(wanted.size > 0, `panel ${visit.panel} has classes`);
    assert.deepEqual([...visit.whole].sort(), [...wanted].sort(), `panel ${visit.panel}`);
    // No marker on a panel that fits; else "1/n" to "n/n", each seen.
    const markers = [...visit.markers].sort((a, b) => a.localeCompare(b, 'en', { numeric: true }));
    const pages = markers.length;
    if (pages > 1) assert.deepEqual(markers, Array.from({ length: pages }, (_, i) => `${i + 1}/${pages}`), `panel ${visit.panel}`);
    else assert.deepEqual(markers, [''], `panel ${visit.panel}`);
  }
  // The week from tomorrow holds six days of six classes: more than one screenful at this size.
  assert.ok(visits.find((v) => v.panel === 5061).markers.size >= 2);
  // Today's column stands out by a filled header, not by a ring that looks like a focus.
  assert.ok(todayHeader, 'a panel shows today among other days');
  assert.equal(todayHeader.today.outline, false);
  assert.equal(todayHeader.today.ring, false);
  for (const other of todayHeader.others) assert.notEqual(other.fill, todayHeader.today.fill);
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
  // A public screen: the first name and the surname's initial only.
  assert.match(await entry.locator('.fil-texte').textContent(), /^Léa M\. a réservé Body Pump à \d\d:\d\d$/);
  assert.match(await entry.locator('img.fil-photo').getAttribute('src'), /\/plgcli[0-9a-f]{32}\.jpg$/);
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
  assert.match(await entry.locator('.fil-texte').textContent(), /^Karim D\. a annulé Body Pump à \d\d:\d\d$/);
  await page.waitForSelector(`#panneau .cours[data-id="${SLOT}"] .cours-places[data-taken="2"]`, { timeout: PAGE_SECONDS * 2000 });
  // The newest change comes first.
  assert.equal(await page.locator('#fil-liste .fil-entree').count(), 2);
  assert.equal(await page.evaluate(() => window.pasRecharge), true);
  assert.deepEqual(errors, []);
});

test('the live feed and the logo read from across the room', async () => {
  const entries = page.locator('#fil-liste .fil-entree');
  assert.equal(await entries.count(), 2);
  assert.doesNotMatch(await page.textContent('#fil'), /MARTIN|DUBOIS/);
  for (const size of await entries.evaluateAll((els) => els.map((el) => parseFloat(getComputedStyle(el.querySelector('.fil-texte')).fontSize)))) {
    assert.ok(size >= 40, `feed text of ${size} px`);
  }
  // Once arrived: an entry slides in from the side.
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished)));
  for (const entry of (await look('#fil-liste .fil-entree')).items) assert.ok(entry.whole, entry.id);
  for (const c of await contrasts(page, '#fil *')) assert.ok(c.ratio >= 4.5, `"${c.text}" at ${c.ratio.toFixed(2)}:1`);

  const logo = page.locator('#logo');
  await logo.evaluate((img) => (img.complete ? null : new Promise((ok) => { img.onload = ok; img.onerror = ok; })));
  const [shown] = (await look('#logo')).items;
  assert.ok(shown?.whole, 'the logo is on screen');
  const size = await logo.evaluate((img) => ({ natural: [img.naturalWidth, img.naturalHeight], drawn: [img.getBoundingClientRect().width, img.getBoundingClientRect().height] }));
  assert.ok(size.natural[0] > 0, 'the logo loads');
  assert.ok(size.drawn[0] <= size.natural[0] && size.drawn[1] <= size.natural[1], JSON.stringify(size));
  assert.deepEqual(errors, []);
});

test('a reload order reloads the screen, even without a class named', async () => {
  // The live feed still comes from the server; the test adds its own messages in between.
  let canal;
  await page.routeWebSocket(/.*/, (ws) => {
    canal = ws;
    ws.connectToServer();
  });
  await page.reload();
  await page.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
  await page.evaluate(() => { window.pasRecharge = true; });
  // A change of a class without the class is no change.
  canal.send(JSON.stringify({ idSession: '127.0.0.1', idErreur: 0, type: 1, idUser: 1000, places: 1 }));
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.pasRecharge), true);
  assert.equal(await page.locator('#fil-liste .fil-entree').count(), 0);

  const reloaded = page.waitForEvent('load');
  canal.send(JSON.stringify({ idSession: '127.0.0.1', idErreur: 0, type: 2 }));
  await reloaded;
  assert.equal(await page.evaluate(() => window.pasRecharge), undefined);
  await page.unrouteAll();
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
