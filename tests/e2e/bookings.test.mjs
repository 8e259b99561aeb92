// Classes and coaches at the kiosk in Chromium against the real server on the demo club: anyone
// browses the planning and is asked to sign in to book; Léa books a class, finds it under "Mes
// réservations" and cancels it; a refused booking reads as a sentence; Léa reads her coach's
// unread replies (their badge goes), answers with a ready-made message and with one typed on the
// on-screen keyboard; the idle return closes the panels. Each panel is also checked on the
// kiosk's own screen standing either way.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startValdrix } from './lib/server.mjs';
import { launchBrowser, openKiosk, openPage } from './lib/browser.mjs';
import { contrasts, layout } from './lib/legibility.mjs';

const SHOTS = join(tmpdir(), 'kiosk-bookings-shots');
// A finger's width at arm's length.
const TARGET_PX = 64;
const LEA = { number: '1000', code: '1234', id: 1000 };

async function typeOn(page, keyboard, text) {
  for (const ch of text) {
    const key = ch === ' ' ? 'Espace' : ch.toLowerCase();
    const shift = ch !== ch.toLowerCase();
    if (shift) await page.click(`${keyboard} button.majuscules`);
    await page.click(`${keyboard} button[data-touche="${key}"]`);
  }
}

async function signIn(page, { number, code }) {
  await home(page);
  await page.click('#bouton-code');
  await page.click('#identifiant');
  await typeOn(page, '#clavier', number);
  await page.click('#code');
  await typeOn(page, '#clavier', code);
  await page.click('#bouton-valider');
  await page.waitForSelector('#ecran-membre:not([hidden])');
}

async function home(page) {
  if (await page.isVisible('#etape')) await page.click('#etape-non');
  for (const back of ['#bouton-retour-planning', '#bouton-retour-reservations', '#bouton-retour-coachs']) {
    while (await page.isVisible(back)) await page.click(back);
  }
  if (await page.isVisible('#bouton-deconnexion')) await page.click('#bouton-deconnexion');
  await page.waitForSelector('#ecran-accueil:not([hidden])');
}

async function openPlanning(page, from = '#bouton-planning') {
  await page.click(from);
  await page.waitForSelector('#creneaux-planning .creneau');
}

// The classes listed, as the member reads them.
async function slots(page) {
  return page.$$eval('#creneaux-planning .creneau', (els) => els.map((el) => ({
    id: el.dataset.id,
    libelle: el.querySelector('h3').textContent,
    heure: el.querySelector('.heure').textContent,
    places: el.querySelector('.places').textContent,
    full: el.dataset.complet === 'true',
    action: el.querySelector('button.reserver')?.textContent ?? el.querySelector('.reserve')?.textContent,
  })));
}

// A class Léa may book on the second day listed (the first may be over before the test ends).
async function bookableSlot(page) {
  const date = await page.getAttribute('#jours-planning button.jour:nth-child(2)', 'data-date');
  await page.click('#jours-planning button.jour:nth-child(2)');
  await page.waitForSelector(`#creneaux-planning[data-date="${date}"] .creneau`);
  const slot = (await slots(page)).find((s) => !s.full && s.action === 'Réserver');
  assert.ok(slot, 'a class with places on the second day');
  return slot;
}

// Waits for what the kiosk writes after the screen shows (a read mark, say).
async function eventually(condition, what, timeoutMs = 5000) {
  for (const end = Date.now() + timeoutMs; !condition();) {
    assert.ok(Date.now() < end, what);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

async function answer(page, selector) {
  await page.waitForSelector(`${selector}:not([hidden])`);
  return { text: await page.textContent(selector), type: await page.getAttribute(selector, 'data-type') };
}

describe('classes and coaches at the kiosk', () => {
  let server;
  let browser;
  let page;
  const errors = [];

  before(async () => {
    mkdirSync(SHOTS, { recursive: true });
    server = await startValdrix({ name: 'bookings' });
    browser = await launchBrowser();
    page = await openKiosk(browser, server, errors);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('anyone browses the days and filters by activity; booking asks to sign in', async () => {
    await openPlanning(page, '#bouton-planning-accueil');
    const days = await page.$$eval('#jours-planning button.jour', (els) => els.map((el) => ({
      libelle: el.querySelector('.libelle').textContent, nombre: el.querySelector('.nombre').textContent, pressed: el.getAttribute('aria-pressed'),
    })));
    // The demo's week of classes; late in the evening today's last class has begun and today
    // is no longer offered.
    assert.ok(days.length >= 6, `${days.length} days`);
    assert.equal(days[0].pressed, 'true');
    for (const d of days) assert.match(d.nombre, /^\d+ cours$/);
    assert.equal(await page.textContent('#activites-planning button.activite[aria-pressed="true"] span:first-child'), 'Toutes');

    // One activity: only its classes, as many as the filter counts.
    const activity = await page.$eval('#activites-planning button.activite:nth-child(2)', (el) => ({
      id: el.dataset.id, libelle: el.querySelector('span').textContent, nombre: Number(el.querySelector('.nombre').textContent),
    }));
    await page.click(`#activites-planning button.activite[data-id="${activity.id}"]`);
    await page.waitForSelector(`#creneaux-planning[data-activite="${activity.id}"]`, { state: 'attached' });
    assert.deepEqual([...new Set((await slots(page)).map((s) => s.libelle))], [activity.libelle]);
    assert.equal((await slots(page)).length, activity.nombre);

    // Nobody signed in: the kiosk says so instead of opening the booking step.
    await page.click('#creneaux-planning .creneau button.reserver');
    assert.deepEqual(await answer(page, '#message-planning'), { text: 'Identifiez-vous pour réserver.', type: 'erreur' });
    assert.equal(await page.isHidden('#etape'), true);
    await home(page);
    assert.deepEqual(errors, []);
  });

  test('Léa books two places, finds them under her bookings and cancels them after confirming', async () => {
    await signIn(page, LEA);
    assert.equal(await page.isVisible('#bouton-reservations'), true);
    await openPlanning(page);
    const slot = await bookableSlot(page);
    const day = await page.textContent('#jours-planning button.jour[aria-pressed="true"] .libelle');

    await page.click(`#creneaux-planning .creneau[data-id="${slot.id}"] button.reserver`);
    await page.waitForSelector('#etape:not([hidden])');
    assert.equal(await page.textContent('#etape .cours-etape'), slot.libelle);
    await page.click('#etape-choix button[aria-label="Une place de plus"]');
    assert.equal(await page.textContent('#etape-choix .valeur'), '2');
    await page.click('#etape-oui');
    assert.deepEqual(await answer(page, '#message-planning'), { text: `C'est réservé ! ${slot.libelle} · ${day} · ${slot.heure}`, type: 'succes' });
    await page.waitForSelector(`#creneaux-planning .creneau[data-id="${slot.id}"] .reserve`);
    assert.deepEqual(server.rows(`SELECT PDEC_NOMBRE, PDEC_ATTENTE FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${slot.id} AND PDEC_IDCLI = ${LEA.id} AND PDEC_ANNULATION_DATE IS NULL`),
      [{ PDEC_NOMBRE: '2', PDEC_ATTENTE: '0' }]);

    await page.click('#bouton-retour-planning');
    await page.click('#bouton-reservations');
    const row = `#liste-reservations .jour-reservations:has(h3:text-is("${day}")) .reservation:has(h3:text-is("${slot.libelle}"))`;
    await page.waitForSelector(row);
    assert.equal(await page.textContent(`${row} .heure`), slot.heure);
    assert.match(await page.textContent(`${row} .details`), /2 places$/);

    // "No" keeps it; "yes" cancels it.
    await page.click(`${row} button.annuler-reservation`);
    await page.waitForSelector('#etape:not([hidden])');
    assert.equal(await page.textContent('#etape-titre'), 'Annuler cette réservation ?');
    await page.click('#etape-non');
    assert.equal(await page.isVisible(row), true);
    await page.click(`${row} button.annuler-reservation`);
    await page.click('#etape-oui');
    assert.deepEqual(await answer(page, '#message-reservations'), { text: `Réservation annulée : ${slot.libelle} · ${day} · ${slot.heure}`, type: 'succes' });
    await page.waitForSelector(row, { state: 'detached' });
    assert.deepEqual(server.rows(`SELECT COUNT(*) AS N FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${slot.id} AND PDEC_IDCLI = ${LEA.id} AND PDEC_ANNULATION_DATE IS NULL`), [{ N: '0' }]);
    await home(page);
    assert.deepEqual(errors, []);
  });

  test('a class that fills up while Léa decides is refused in a sentence, and nothing is booked', async () => {
    await signIn(page, LEA);
    await openPlanning(page);
    const slot = await bookableSlot(page);
    await page.click(`#creneaux-planning .creneau[data-id="${slot.id}"] button.reserver`);
    await page.waitForSelector('#etape:not([hidden])');
    // Somebody else takes the last places meanwhile.
    server.sql([`UPDATE PLANNING SET PLAN_PLACE = (SELECT COALESCE(SUM(PDEC_NOMBRE), 0) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${slot.id} AND PDEC_ANNULATION_DATE IS NULL) WHERE PLAN_ID = ${slot.id}`]);
    await page.click('#etape-oui');
    assert.deepEqual(await answer(page, '#message-planning'), { text: 'Ce cours est complet.', type: 'erreur' });
    assert.deepEqual(server.rows(`SELECT COUNT(*) AS N FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = ${slot.id} AND PDEC_IDCLI = ${LEA.id} AND PDEC_ANNULATION_DATE IS NULL`), [{ N: '0' }]);
    await home(page);
  });

  test('Léa reads her coach\'s unread replies, which lose their badge, and answers', async () => {
    const unread = Number(server.rows(`SELECT COUNT(*) AS N FROM CLIENTS_MESSAGE INNER JOIN EMPLOYE ON (EMP_ID = CMG_IDEMP) WHERE CMG_IDCLI = ${LEA.id} AND CMG_TYPE = 3 AND CMG_LECTURE IS NULL AND EMP_BI_AFFICHER = -1 AND EMP_SORTIE IS NULL`)[0].N);
    assert.ok(unread > 0, 'the demo leaves Léa unread replies');
    await signIn(page, LEA);
    await page.waitForSelector('#pastille-coachs:not([hidden])');
    assert.equal(await page.textContent('#pastille-coachs'), String(unread));

    await page.click('#bouton-coachs');
    await page.waitForSelector('#liste-coachs .tuile-coach .pastille:not([hidden])');
    const coach = await page.$eval('#liste-coachs .tuile-coach:has(.pastille:not([hidden]))', (el) => ({
      id: el.dataset.id, nom: el.querySelector('.nom').textContent, badge: Number(el.querySelector('.pastille').textContent),
    }));
    await page.click(`#liste-coachs .tuile-coach[data-id="${coach.id}"]`);
    await page.waitForSelector('#fil-messages .bulle');
    assert.equal(await page.textContent('#titre-coachs'), coach.nom);

    // Oldest first, as the database holds them; the member's own on the right.
    const expected = server.rows(`SELECT CMG_MESSAGE, CMG_EXPEDITEUR_IDCLI FROM CLIENTS_MESSAGE WHERE CMG_IDCLI = ${LEA.id} AND CMG_TYPE = 3 AND CMG_IDEMP = ${coach.id} ORDER BY CMG_CREATION`)
      .map((r) => ({ text: r.CMG_MESSAGE, side: Number(r.CMG_EXPEDITEUR_IDCLI) !== 0 ? 'right' : 'left' }));
    const shown = await page.$$eval('#fil-messages .bulle', (els) => els.map((el) => {
      const fil = el.parentElement.getBoundingClientRect();
      const b = el.getBoundingClientRect();
      return { text: el.querySelector('.texte').textContent, side: b.left - fil.left < fil.right - b.right ? 'left' : 'right' };
    }));
    assert.deepEqual(shown, expected.slice(-20));
    await eventually(() => server.rows(`SELECT COUNT(*) AS N FROM CLIENTS_MESSAGE WHERE CMG_IDCLI = ${LEA.id} AND CMG_IDEMP = ${coach.id} AND CMG_LECTURE IS NULL`)[0].N === '0',
      'the replies shown are marked read');

    // Back on the tiles and on her welcome, the read replies count no more.
    await page.click('#bouton-retour-coachs');
    await page.waitForSelector(`#liste-coachs .tuile-coach[data-id="${coach.id}"] .pastille[hidden]`, { state: 'attached' });
    await page.click('#bouton-retour-coachs');
    const left = unread - coach.badge;
    if (left) await page.waitForFunction((n) => document.getElementById('pastille-coachs').textContent === String(n), left);
    else await page.waitForSelector('#pastille-coachs[hidden]', { state: 'attached' });
    await page.click('#bouton-coachs');
    await page.click(`#liste-coachs .tuile-coach[data-id="${coach.id}"]`);
    await page.waitForSelector('#messages-predefinis button.predefini');

    // A ready-made message goes at once and closes the conversation.
    const ready = await page.$eval('#messages-predefinis button.predefini', (el) => ({ id: el.dataset.id, libelle: el.textContent }));
    const readyText = server.rows(`SELECT BMES_MESSAGE FROM BORNE_MESSAGE WHERE BMES_ID = ${ready.id}`)[0].BMES_MESSAGE;
    await page.click(`#messages-predefinis button.predefini[data-id="${ready.id}"]`);
    assert.equal((await answer(page, '#message-coachs')).type, 'succes');
    await page.waitForFunction((t) => document.querySelector('#fil-messages .bulle:last-child .texte')?.textContent === t, readyText);
    assert.equal(await page.getAttribute('#fil-messages .bulle:last-child', 'class'), 'bulle envoi');

    // One typed on the keyboard, capitals and accents included.
    await page.click('#bouton-ecrire');
    await typeOn(page, '#clavier-message', 'Merci, à jeudi !');
    assert.equal(await page.inputValue('#texte-message'), 'Merci, à jeudi !');
    await page.click('#bouton-envoyer');
    await page.waitForFunction(() => document.querySelector('#fil-messages .bulle:last-child .texte')?.textContent === 'Merci, à jeudi !');
    assert.equal(await page.isHidden('#redaction'), true);
    assert.deepEqual(server.rows(`SELECT FIRST 2 CMG_MESSAGE, CMG_IDEMP, CMG_EXPEDITEUR_IDCLI FROM CLIENTS_MESSAGE WHERE CMG_IDCLI = ${LEA.id} AND CMG_TYPE = 3 ORDER BY CMG_ID DESC`), [
      { CMG_MESSAGE: 'Merci, à jeudi !', CMG_IDEMP: coach.id, CMG_EXPEDITEUR_IDCLI: String(LEA.id) },
      { CMG_MESSAGE: readyText, CMG_IDEMP: coach.id, CMG_EXPEDITEUR_IDCLI: String(LEA.id) },
    ]);
    await home(page);
    assert.deepEqual(errors, []);
  });

  test('the panels close and forget the member when nobody touches the kiosk', async () => {
    server.sql(['UPDATE BORNE_INTERACTIVE SET BINT_DELAI = 3 WHERE BINT_ID = 4000']);
    await page.reload();
    await page.waitForSelector('#bouton-planning-accueil:not([hidden])');
    await signIn(page, LEA);
    await page.click('#bouton-coachs');
    await page.click('#liste-coachs .tuile-coach');
    await page.waitForSelector('#conversation:not([hidden])');
    await page.waitForSelector('#ecran-accueil:not([hidden])', { timeout: 15000 });
    assert.equal(await page.isHidden('#ecran-coachs'), true);
    assert.equal(await page.$$eval('#fil-messages > *, #liste-coachs > *', (els) => els.length), 0);
    server.sql(['UPDATE BORNE_INTERACTIVE SET BINT_DELAI = 60 WHERE BINT_ID = 4000']);
    await page.reload();
  });

  for (const [width, height, name] of [[1080, 1920, 'portrait'], [1920, 1080, 'paysage']]) {
    test(`on a ${name} kiosk the panels, the booking step and a refusal read at a metre and take a finger`, async () => {
      const screen = await openPage(browser, { width, height }, errors, { consoleErrors: false });
      const check = async (panel, shot) => {
        await screen.screenshot({ path: join(SHOTS, `${name}-${shot}.png`) });
        const targets = await screen.$$eval(`${panel} button`, (els) => els.filter((el) => el.checkVisibility() && !el.closest('.clavier')).map((el) => ({
          text: el.textContent.trim(), height: el.getBoundingClientRect().height,
        })));
        assert.ok(targets.length >= 2, `${shot}: ${targets.length} buttons`);
        for (const t of targets) assert.ok(t.height >= TARGET_PX, `${shot}, ${t.text}: ${t.height}px`);
        for (const c of await contrasts(screen, `${panel} *`)) assert.ok(c.ratio >= 4.5, `${shot}, ${c.text}: ${c.ratio.toFixed(2)}`);
        const { viewport, scroll } = await layout(screen);
        assert.ok(scroll.width <= viewport.width, `${shot}: no sideways scrolling`);
      };
      try {
        await screen.goto(`${server.baseUrl}/application/borne/`);
        await screen.waitForSelector('#bouton-planning-accueil:not([hidden])');
        await signIn(screen, LEA);
        await openPlanning(screen);
        await check('#ecran-planning', 'planning');
        const slot = await bookableSlot(screen);
        await screen.click(`#creneaux-planning .creneau[data-id="${slot.id}"] button.reserver`);
        await screen.waitForSelector('#etape:not([hidden])');
        await check('#etape', 'etape');
        server.sql([`UPDATE PLANNING SET PLAN_PLACE = 0 WHERE PLAN_ID = ${slot.id}`]);
        await screen.click('#etape-oui');
        await answer(screen, '#message-planning');
        await check('#ecran-planning', 'refus');
        const { viewport, boxes } = await layout(screen, { message: '#message-planning' });
        assert.ok(boxes.message.top >= 0 && boxes.message.bottom <= viewport.height, 'the refusal is in sight');
        await screen.click('#bouton-retour-planning');
        await screen.click('#bouton-reservations');
        await screen.waitForSelector('#liste-reservations .reservation');
        await check('#ecran-reservations', 'reservations');
        await screen.click('#bouton-retour-reservations');
        await screen.click('#bouton-coachs');
        await screen.waitForSelector('#liste-coachs .tuile-coach');
        await check('#ecran-coachs', 'coachs');
        await screen.click('#liste-coachs .tuile-coach');
        await screen.waitForSelector('#fil-messages .bulle');
        await check('#ecran-coachs', 'conversation');
        await screen.click('#bouton-ecrire');
        await check('#ecran-coachs', 'redaction');
      } finally {
        await screen.close();
      }
    });
  }
});
