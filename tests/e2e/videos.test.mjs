// Class videos started from the kiosk in Chromium against the real server. Headless, the server
// has no video screen: the categories show which are locked for whom, the day's planned videos
// are listed, a start reads that no screen is connected, and the staff set the screen's sound
// level. With the operator console (Qt, offscreen) the kiosk's screen exists: Léa starts a
// video and reads that it runs, a second start is refused while it plays, and the staff stop it.
// Each view is also checked on the kiosk's own screen standing either way.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runSql, startValdrix } from './lib/server.mjs';
import { launchBrowser, openKiosk, openPage } from './lib/browser.mjs';
import { contrasts, layout } from './lib/legibility.mjs';

const SHOTS = join(tmpdir(), 'kiosk-videos-shots');
// A finger's width at arm's length.
const TARGET_PX = 64;
const PILATES = 5614;

async function typeOnScreen(page, text) {
  for (const ch of text) await page.click(`#clavier button[data-touche="${ch}"]`);
}

async function signIn(page, number, code) {
  await page.click('#bouton-code');
  await page.click('#identifiant');
  await typeOnScreen(page, number);
  await page.click('#code');
  await typeOnScreen(page, code);
  await page.click('#bouton-valider');
  await page.waitForSelector('#ecran-membre:not([hidden])');
}

async function signOut(page) {
  // Back from a category's videos to the categories, then out of the panel.
  while (await page.isVisible('#ecran-videos')) await page.click('#bouton-retour-videos');
  await page.click('#bouton-deconnexion');
  await page.waitForSelector('#ecran-accueil:not([hidden])');
}

async function openVideos(page, from = '#bouton-videos') {
  await page.click(from);
  await page.waitForSelector('#categories-videos .tuile');
}

async function tiles(page) {
  return page.$$eval('#categories-videos .tuile', (els) => els.map((el) => ({
    libelle: el.querySelector('.libelle').textContent,
    locked: el.dataset.verrouillee === 'true',
    lock: el.querySelector('.verrou')?.textContent ?? '',
  })));
}

async function openCategory(page, libelle) {
  await page.click(`#categories-videos .tuile:has(.libelle:text-is("${libelle}"))`);
  await page.waitForSelector('#liste-videos:not([hidden]) .carte-video');
}

async function startVideo(page, id) {
  await page.click(`#liste-videos .carte-video[data-id="${id}"] button.lancer`);
  await page.waitForSelector('#message-videos:not([data-type="attente"]):not([hidden])', { timeout: 45000 });
  return { text: await page.textContent('#message-videos'), type: await page.getAttribute('#message-videos', 'data-type') };
}

describe('without a video screen', () => {
  let server;
  let browser;
  let page;
  const errors = [];

  before(async () => {
    mkdirSync(SHOTS, { recursive: true });
    server = await startValdrix({
      name: 'videos',
      // Whatever the hour of the run: the club never closes, and one planned video is left, in
      // the day's last minute.
      prepare: (database) => runSql(database, [
        'DELETE FROM CENTRE_HORAIRE',
        'DELETE FROM BORNE_VIDEO_PLANNING WHERE BVPL_ID <> 5621',
        "UPDATE BORNE_VIDEO_PLANNING SET BVPL_HEURE = '23:59:00' WHERE BVPL_ID = 5621",
      ]),
    });
    browser = await launchBrowser();
    page = await openKiosk(browser, server, errors);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('anyone sees the categories, the restricted one locked, and the day\'s planned videos', async () => {
    await openVideos(page, '#bouton-videos-accueil');
    assert.deepEqual(await tiles(page), [
      { libelle: 'Toutes', locked: false, lock: '' },
      { libelle: 'Cardio', locked: false, lock: '' },
      { libelle: 'Renforcement', locked: false, lock: '' },
      { libelle: 'Yoga premium', locked: true, lock: 'Réservé aux abonnés' },
    ]);
    assert.equal((await page.textContent('#liste-planning-videos')).trim(), '23:59 Cardio express');
    assert.equal(await page.isHidden('#videos-gestion'), true);

    // The locked tile says why instead of listing.
    await page.click('#categories-videos .tuile[data-verrouillee]');
    assert.match(await page.textContent('#message-videos'), /réservée aux abonnés\. Connectez-vous/);
    assert.equal(await page.isHidden('#liste-videos'), true);

    await page.click('#bouton-retour-videos');
    await page.waitForSelector('#ecran-accueil:not([hidden])');
    assert.equal(await page.isHidden('#ecran-videos'), true);
  });

  test('Léa opens the premium category, reads her videos and hears that no screen is connected', async () => {
    server.sql(['DELETE FROM BORNE_VIDEO_PLANNING']);
    await signIn(page, '1000', '1234');
    await openVideos(page);
    assert.deepEqual((await tiles(page)).map((t) => t.locked), [false, false, false, false]);
    assert.equal(await page.isHidden('#videos-planning'), true);

    await openCategory(page, 'Renforcement');
    const cards = await page.$$eval('#liste-videos .carte-video', (els) => els.map((el) => ({
      id: el.dataset.id,
      title: el.querySelector('h4').textContent,
      details: [...el.querySelectorAll('.details span')].map((s) => s.textContent),
      picture: el.querySelector('img.vignette')?.naturalWidth > 0,
    })));
    assert.deepEqual(cards, [
      { id: '5612', title: 'Gainage', details: ['45 s', 'Marc DURAND', 'Niveau 2'], picture: true },
      { id: String(PILATES), title: 'Pilates en direct', details: ['45 min', 'Marc DURAND', 'Niveau 2'], picture: true },
    ]);

    assert.deepEqual(await startVideo(page, PILATES), {
      text: "Aucun écran vidéo n'est relié à ce serveur. Adressez-vous à l'accueil.",
      type: 'erreur',
    });
    // The refused start leaves nothing running: the next one gets the same answer, not "busy".
    assert.match((await startVideo(page, PILATES)).text, /^Aucun écran vidéo/);

    // Back goes to the categories first, then to her welcome.
    await page.click('#bouton-retour-videos');
    await page.waitForSelector('#categories-videos:not([hidden])');
    await signOut(page);
    assert.deepEqual(errors, []);
  });

  test('a member whose subscription lacks the premium category is told so, at the tile and at the start', async () => {
    await signIn(page, '1004', '2468');
    await openVideos(page);
    await page.click('#categories-videos .tuile[data-verrouillee]');
    assert.match(await page.textContent('#message-videos'), /Votre abonnement ne comprend pas cette catégorie/);
    // "Toutes" lists every video: the premium one still may not start.
    await openCategory(page, 'Toutes');
    assert.deepEqual(await startVideo(page, 5613), { text: 'Cette vidéo est réservée aux abonnés.', type: 'erreur' });
    await signOut(page);
  });

  test('the staff set the screen\'s sound level by steps of ten, which the server keeps', async () => {
    await signIn(page, '1001', '5678');
    await openVideos(page);
    await page.waitForSelector('#videos-gestion:not([hidden]) .aucune');
    assert.equal(await page.textContent('#volume-valeur'), '100 %');
    assert.equal(await page.isDisabled('#volume-plus'), true);
    await page.click('#volume-moins');
    await page.waitForFunction(() => document.getElementById('volume-valeur').textContent === '90 %');
    await page.click('#volume-moins');
    await page.waitForFunction(() => document.getElementById('volume-valeur').textContent === '80 %');

    await page.click('#bouton-retour-videos');
    await openVideos(page);
    await page.waitForFunction(() => document.getElementById('volume-valeur').textContent === '80 %');
    await signOut(page);
  });

  test('the panel closes when nobody touches the kiosk', async () => {
    server.sql(['UPDATE BORNE_INTERACTIVE SET BINT_DELAI = 3 WHERE BINT_ID = 4000']);
    await page.reload();
    await page.waitForSelector('#bouton-videos-accueil:not([hidden])');
    await openVideos(page, '#bouton-videos-accueil');
    await page.waitForSelector('#ecran-accueil:not([hidden])', { timeout: 15000 });
    assert.equal(await page.isHidden('#ecran-videos'), true);
    server.sql(['UPDATE BORNE_INTERACTIVE SET BINT_DELAI = 60 WHERE BINT_ID = 4000']);
  });

  for (const [width, height, name] of [[1080, 1920, 'portrait'], [1920, 1080, 'paysage']]) {
    test(`on a ${name} kiosk the tiles, cards and answers read at a metre and take a finger`, async () => {
      const screen = await openPage(browser, { width, height }, errors, { consoleErrors: false });
      try {
        await screen.goto(`${server.baseUrl}/application/borne/`);
        await screen.waitForSelector('#bouton-videos-accueil:not([hidden])');
        await openVideos(screen, '#bouton-videos-accueil');
        await screen.screenshot({ path: join(SHOTS, `${name}-categories.png`) });
        await openCategory(screen, 'Toutes');
        await startVideo(screen, PILATES);
        await screen.screenshot({ path: join(SHOTS, `${name}-depart.png`) });

        const targets = await screen.$$eval('#ecran-videos button', (els) => els.filter((el) => el.checkVisibility()).map((el) => ({
          text: el.textContent.trim(), height: el.getBoundingClientRect().height,
        })));
        assert.ok(targets.length >= 5);
        for (const t of targets) assert.ok(t.height >= TARGET_PX, `${t.text}: ${t.height}px`);
        for (const c of await contrasts(screen, '#ecran-videos *')) assert.ok(c.ratio >= 4.5, `${c.text}: ${c.ratio.toFixed(2)}`);
        const { viewport, scroll, boxes } = await layout(screen, { message: '#message-videos' });
        assert.ok(scroll.width <= viewport.width, 'no sideways scrolling');
        assert.ok(boxes.message.top >= 0 && boxes.message.bottom <= viewport.height, 'the answer is in sight');
        const size = await screen.$eval('#message-videos', (el) => parseFloat(getComputedStyle(el).fontSize));
        assert.ok(size >= 22, `answer in ${size}px`);
      } finally {
        await screen.close();
      }
    });
  }
});

describe('with the operator console and its video screen', () => {
  let server;
  let browser;
  let page;
  let folder;
  const errors = [];

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'valdrix-videos-'));
    // The streamed class, played from a short local clip so that it runs through the test.
    const film = join(folder, 'pilates.mp4');
    execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=320x180:r=10:d=90',
      '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', film]);
    // The kiosk's automatic start opens its page in the machine's browser: a stand-in takes it.
    const bin = join(folder, 'bin');
    mkdirSync(bin);
    writeFileSync(join(bin, 'chromium'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
    server = await startValdrix({
      name: 'videos-console',
      args: ['--console'],
      env: { QT_QPA_PLATFORM: 'offscreen', PATH: `${bin}:${process.env.PATH}` },
      // One screen is enough to give the kiosk the video screen, which the automatic start opens.
      settings: { Serveur0: ['ws_EcranUnique=1'] },
      prepare: (database) => runSql(database, [
        'UPDATE VALDRIX SET VLDR_BOR_LANCEMENT_AUTO = -1',
        'DELETE FROM CENTRE_HORAIRE',
        'DELETE FROM BORNE_VIDEO_PLANNING',
        'UPDATE BORNE_INTERACTIVE SET BINT_DELAIFILM = 1 WHERE BINT_ID = 4000',
        `UPDATE VIDEO SET VIDE_FICHIER = '${film}' WHERE VIDE_ID = ${PILATES}`,
      ]),
    });
    browser = await launchBrowser();
    page = await openKiosk(browser, server, errors);
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('Léa starts a class on the club\'s screen; a second start waits for its end', async () => {
    await signIn(page, '1000', '1234');
    await openVideos(page);
    await openCategory(page, 'Renforcement');
    assert.deepEqual(await startVideo(page, PILATES), { text: "Vidéo lancée sur l'écran du club. Bonne séance !", type: 'succes' });
    assert.match((await startVideo(page, 5612)).text, /^Une vidéo est déjà en cours/);
    await page.screenshot({ path: join(SHOTS, 'console-lancee.png') });
    await signOut(page);
  });

  test('the staff see the video playing, who started it, and stop it', async () => {
    await signIn(page, '1001', '5678');
    await openVideos(page);
    await page.waitForSelector('#video-active .en-cours');
    assert.equal(await page.textContent('#video-active .libelle'), 'Pilates en direct');
    assert.match(await page.textContent('#video-active .details'), /^De \d\d:\d\d à \d\d:\d\d, lancée par MARTIN Léa$/);
    for (const [width, height, name] of [[1080, 1920, 'portrait'], [1920, 1080, 'paysage']]) {
      await page.setViewportSize({ width, height });
      await page.screenshot({ path: join(SHOTS, `${name}-equipe.png`) });
    }
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.click('#video-active button.arreter');
    await page.waitForSelector('#video-active .aucune', { timeout: 10000 });
    await signOut(page);
    assert.deepEqual(errors, []);
  });
});
