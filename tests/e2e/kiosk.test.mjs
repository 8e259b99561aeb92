// The interactive kiosk in Chromium against the real server: a card presented at the reader
// (its row written into the database by scripts/present-card) shows the member, the idle delay
// brings the kiosk home, a member signs in on the on-screen keyboard, the language changes, and
// the push channel comes back after the server restarts its interfaces. Then, on the kiosk's own
// screen standing either way, each screen is checked as a member meets it: what fits, where the
// hand goes, what reads at a metre.
import { test, describe, before, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { startValdrix, runSql } from './lib/server.mjs';
import { launchBrowser, openPage } from './lib/browser.mjs';
import { contrasts, inside, layout } from './lib/legibility.mjs';

// A short idle delay keeps the test short; the demo's kiosk waits a minute.
const IDLE_SECONDS = 4;
// The kiosk row's own style: two rules on two lines, one of them overriding the bundle's.
const KIOSK_STYLE = '.bienvenue { font-size: 50px }\n#titre-accueil { color: rgb(200, 30, 40) }';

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
    prepare: (database) => runSql(database, [
      `UPDATE BORNE_INTERACTIVE SET BINT_DELAI = ${IDLE_SECONDS} WHERE BINT_ID = 4000`,
      `UPDATE BORNE_INTERACTIVE SET BINT_STYLE = '${KIOSK_STYLE}' WHERE BINT_ID = 4000`,
    ]),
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
  assert.match(await page.getAttribute('#logo', 'src'), /\/logo[0-9a-f]{32}\.jpg$/);
  assert.equal(await page.evaluate(() => document.getElementById('logo').naturalWidth > 0), true);
  assert.match(await page.evaluate(() => document.body.style.backgroundImage), /\/fond[0-9a-f]{32}\.jpg/);
  assert.equal(await page.textContent('#titre-accueil'), 'Bienvenue');
  await pushChannelReady();
  assert.deepEqual(errors, []);
});

test('the kiosk row\'s style applies over the bundle\'s own', async () => {
  await page.waitForSelector('#style-borne', { state: 'attached' });
  const titre = await page.$eval('#titre-accueil', (el) => {
    const s = getComputedStyle(el);
    return { color: s.color, fontSize: s.fontSize };
  });
  assert.deepEqual(titre, { color: 'rgb(200, 30, 40)', fontSize: '50px' });
  assert.equal(await page.evaluate(() => document.head.lastElementChild.id), 'style-borne');
  assert.equal(await page.$eval('#style-borne', (el) => el.textContent.includes('<br')), false);
});

test('a card presented at the reader shows its member', async () => {
  await pushChannelReady();
  server.presentCard(100001);
  await page.waitForSelector('#ecran-membre:not([hidden])', { timeout: 5000 });
  assert.equal(await page.textContent('#membre-nom'), 'Léa MARTIN');
  assert.match(await page.getAttribute('#membre-photo', 'src'), /\/client[0-9a-f]{32}\.jpg$/);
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

// ---- the kiosk's touch screen, standing either way ---------------------------------------------

const SCREENS = [
  { width: 1920, height: 1080 },
  { width: 1080, height: 1920 },
];
const KIOSK_URL = () => `${server.baseUrl}/application/borne/`;
// What a member reads on any screen: the header, the screen shown and the footer.
const READ_TEXT = 'header *, .ecran:not([hidden]) *, footer *';

// The distance between two boxes (0 when they touch or overlap).
function gap(a, b) {
  const dx = Math.max(0, a.left - b.right, b.left - a.right);
  const dy = Math.max(0, a.top - b.bottom, b.top - a.bottom);
  return Math.hypot(dx, dy);
}

async function assertReadable(kiosk, selector = READ_TEXT) {
  const found = await contrasts(kiosk, selector);
  assert.ok(found.length > 0, `no text under ${selector}`);
  const weak = found.filter((c) => c.ratio < 4.5);
  assert.deepEqual(weak, [], 'texts below 4.5:1');
}

// The whole screen without scrolling, its footer included.
async function assertFits(kiosk, boxes = {}) {
  const l = await layout(kiosk, { footer: 'footer', ...boxes });
  assert.ok(l.scroll.height <= l.viewport.height && l.scroll.width <= l.viewport.width,
    `the page scrolls: ${JSON.stringify(l.scroll)}`);
  for (const [name, box] of Object.entries(l.boxes)) {
    assert.ok(box && inside(box, l.viewport), `${name} outside the screen: ${JSON.stringify(box)}`);
  }
  return l;
}

for (const screen of SCREENS) {
  describe(`on the kiosk's ${screen.width} × ${screen.height} screen`, () => {
    let kiosk;
    const kioskErrors = [];

    before(async () => {
      // These checks take longer than the short idle delay above.
      server.sql(['UPDATE BORNE_INTERACTIVE SET BINT_DELAI = 120 WHERE BINT_ID = 4000']);
      // The server keeps one kiosk per address: the smaller page of the tests above gives way.
      if (!page.isClosed()) await page.close();
      kiosk = await openPage(browser, screen, kioskErrors, { consoleErrors: false });
    });

    // Each check starts on a fresh home screen, whatever the one before left.
    beforeEach(async () => {
      await kiosk.goto(KIOSK_URL());
      await kiosk.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
    });

    after(async () => {
      await kiosk?.close();
    });

    test('the home screen fits and reads at a metre', async () => {
      await assertFits(kiosk, {
        prompt: '#ecran-accueil .consigne',
        button: '#bouton-code',
        languages: '#langues',
      });
      await assertReadable(kiosk);
    });

    test('the keyboard screen: whole fields across the screen, keys and "Valider" together below', async () => {
      await kiosk.click('#bouton-code');
      await kiosk.waitForSelector('#ecran-connexion:not([hidden])');
      const l = await assertFits(kiosk, {
        form: '#formulaire-connexion',
        emailLabel: 'label[for="identifiant"]',
        email: '#identifiant',
        codeLabel: 'label[for="code"]',
        code: '#code',
        keyboard: '#clavier',
        validate: '#bouton-valider',
      });
      const { form, keyboard, validate } = l.boxes;
      for (const name of ['emailLabel', 'email', 'codeLabel', 'code']) {
        assert.ok(l.boxes[name].width >= form.width - 1, `${name} narrower than the form`);
      }
      const cut = await kiosk.$$eval('#ecran-connexion label',
        (labels) => labels.filter((el) => el.scrollWidth > el.clientWidth).map((el) => el.textContent));
      assert.deepEqual(cut, []);
      // The hand stays in the lower part of the screen: the fields just above the keys, the button
      // next to them.
      assert.ok(keyboard.top >= l.viewport.height * 0.4, `keyboard starts at ${keyboard.top}`);
      assert.ok(validate.top >= l.viewport.height / 2, `"Valider" at ${validate.top}`);
      assert.ok(gap(keyboard, validate) <= 48, `"Valider" ${gap(keyboard, validate)} px from the keys`);
      assert.ok(gap(l.boxes.code, keyboard) <= l.viewport.height * 0.06,
        `the code field ${gap(l.boxes.code, keyboard)} px above the keys`);
      await assertReadable(kiosk);
      await kiosk.click('#bouton-annuler');
      await kiosk.waitForSelector('#ecran-accueil:not([hidden])');
    });

    test('a member\'s welcome shows the name and the photo, never larger than the photo is', async () => {
      server.presentCard(100001);
      await kiosk.waitForSelector('#ecran-membre:not([hidden])', { timeout: 5000 });
      await kiosk.waitForFunction(() => document.getElementById('membre-photo').complete
        && document.getElementById('membre-photo').naturalWidth > 0);
      await assertFits(kiosk, { photo: '#membre-photo', name: '#membre-nom' });
      assert.equal(await kiosk.textContent('#membre-nom'), 'Léa MARTIN');
      // Léa is 168 cm tall and was born in the last century: neither is for the club's hall.
      const shown = await kiosk.innerText('#ecran-membre');
      assert.doesNotMatch(shown, /\d+\s*(ans|cm)\b|168/);
      const photo = await kiosk.$eval('#membre-photo', (img) => ({
        natural: Math.min(img.naturalWidth, img.naturalHeight),
        drawn: Math.max(img.clientWidth, img.clientHeight),
      }));
      assert.ok(photo.drawn > 0 && photo.natural >= photo.drawn, `photo ${JSON.stringify(photo)}`);
      await assertReadable(kiosk);
      await kiosk.click('#bouton-deconnexion');
      await kiosk.waitForSelector('#ecran-accueil:not([hidden])');
    });

    test('an unknown or a lost card is refused in the prompt\'s place, the footer stays on screen', async () => {
      for (const card of [987654, 100099]) {
        server.presentCard(card);
        const refusal = kiosk.getByText('Carte non reconnue');
        await refusal.waitFor({ timeout: 5000 });
        await assertFits(kiosk, { refusal: '#message-accueil', button: '#bouton-code' });
        assert.equal(await kiosk.isVisible('text=Présentez votre carte au lecteur'), false, `card ${card}`);
        // A refusal in the error colour: red above green and blue.
        const [r, g, b] = (await refusal.evaluate((el) => getComputedStyle(el).color)).match(/\d+/g).map(Number);
        assert.ok(r > 2 * g && r > 2 * b, `refusal colour rgb(${r}, ${g}, ${b})`);
        await assertReadable(kiosk, '#message-accueil');
        assert.equal(await kiosk.isHidden('#ecran-membre'), true);
      }
      // The prompt comes back once the refusal is read.
      await kiosk.waitForSelector('text=Présentez votre carte au lecteur', { timeout: 10000 });
    });

    test('with the card reader down a banner takes the prompt\'s place until it is back', async () => {
      const before = starts();
      server.signal('SIGUSR2');
      const banner = kiosk.getByRole('alert').filter({ hasText: 'lecteur de cartes ne répond pas' });
      try {
        await banner.waitFor({ timeout: 15000 });
        assert.equal(await kiosk.isVisible('text=Présentez votre carte au lecteur'), false);
        await assertFits(kiosk, { banner: '#lecteur-indisponible', button: '#bouton-code' });
        await assertReadable(kiosk);
      } finally {
        server.signal('SIGUSR1');
        await waitFor(() => starts() > before);
      }
      await kiosk.waitForSelector('#etat-canal[data-etat="ok"]', { timeout: 30000 });
      await kiosk.waitForSelector('text=Présentez votre carte au lecteur');
      assert.equal(await banner.isVisible(), false);
    });

    test('the date follows the chosen language', async () => {
      const today = (tag) => {
        const d = new Date();
        return [d.toLocaleDateString(tag, { weekday: 'long' }), d.toLocaleDateString(tag, { month: 'long' })];
      };
      const date = async () => (await kiosk.textContent('#date')).toLowerCase();
      await kiosk.click('#langues button[data-langue="eng"]');
      await kiosk.waitForFunction(() => document.getElementById('titre-accueil').textContent === 'Welcome');
      for (const word of today('en')) assert.ok((await date()).includes(word.toLowerCase()), `${word} in ${await date()}`);
      assert.equal(await kiosk.isVisible('text=Hold your card to the reader'), true);
      await assertFits(kiosk, { date: '#date' });

      await kiosk.click('#langues button[data-langue="fra"]');
      await kiosk.waitForFunction(() => document.getElementById('titre-accueil').textContent === 'Bienvenue');
      for (const word of today('fr')) assert.ok((await date()).includes(word.toLowerCase()), `${word} in ${await date()}`);
      assert.deepEqual(kioskErrors, []);
    });
  });
}
