// A body-composition measurement started at the kiosk in Chromium, against the real server and
// the simulated analyser on a pseudo-terminal named as the demo station's serial port 3: Léa
// MARTIN follows the steps and reads that her measurement is saved; Karim DUBOIS, who has no
// height in his record, reads why the analyser cannot measure him.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { buildDir, startValdrix } from './lib/server.mjs';
import { launchBrowser, openKiosk } from './lib/browser.mjs';

let simulator;
let server;
let browser;
let page;
const errors = [];

function startSimulator() {
  const child = spawn(join(buildDir, 'tests/support/inbody_simulator'), [], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((ok, ko) => {
    let output = '';
    const timer = setTimeout(() => ko(new Error(`the simulated analyser did not start:\n${output}`)), 10000);
    child.stdout.on('data', (d) => {
      output += d;
      const match = output.match(/^PORT (\S+)$/m);
      if (match) { clearTimeout(timer); ok({ child, port: match[1] }); }
    });
    child.on('exit', () => { clearTimeout(timer); ko(new Error(`the simulated analyser ended:\n${output}`)); });
  });
}

async function typeOnScreen(text) {
  for (const ch of text) await page.click(`#clavier button[data-touche="${ch}"]`);
}

async function signIn(number, code) {
  await page.click('#bouton-code');
  await page.click('#identifiant');
  await typeOnScreen(number);
  await page.click('#code');
  await typeOnScreen(code);
  await page.click('#bouton-valider');
  await page.waitForSelector('#ecran-membre:not([hidden])');
}

before(async () => {
  simulator = await startSimulator();
  server = await startValdrix({ name: 'inbody', settings: { Valdrix: [`PortSerie3=${simulator.port}`] } });
  browser = await launchBrowser();
  page = await openKiosk(browser, server, errors);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  simulator?.child.kill('SIGTERM');
});

test('Léa starts a measurement, follows the steps and reads that it is saved', async () => {
  await signIn('1000', '1234');
  await page.click('#bouton-inbody');
  assert.equal(await page.isVisible('#inbody .etapes'), true);
  assert.match(await page.textContent('#inbody .etapes'), /Retirez chaussures et chaussettes/);
  await page.click('#bouton-mesure');
  await page.waitForSelector('#message-inbody:has-text("Mesure en cours")');
  await page.screenshot({ path: join(tmpdir(), 'inbody-mesure.png') });
  await page.waitForSelector('#message-inbody:has-text("Mesure enregistrée")', { timeout: 60000 });
  assert.equal(await page.getAttribute('#message-inbody', 'data-type'), 'succes');
  await page.screenshot({ path: join(tmpdir(), 'inbody-enregistree.png') });
  const rows = server.rows('SELECT COUNT(*) AS N FROM CLIENTS_TEST WHERE CTE_IDCLI = 1000 AND CTE_ID >= 100000');
  assert.equal(rows[0].N, '1');
  await page.click('#bouton-deconnexion');
  await page.waitForSelector('#ecran-accueil:not([hidden])');
});

test('a member without a height reads why the analyser cannot measure him', async () => {
  await signIn('1001', '5678');
  await page.click('#bouton-inbody');
  await page.click('#bouton-mesure');
  await page.waitForSelector('#message-inbody:has-text("Il manque votre taille")');
  assert.equal(await page.getAttribute('#message-inbody', 'data-type'), 'erreur');
  assert.equal(await page.isEnabled('#bouton-mesure'), true);
  await page.screenshot({ path: join(tmpdir(), 'inbody-refus.png') });
  assert.deepEqual(errors, []);
});
