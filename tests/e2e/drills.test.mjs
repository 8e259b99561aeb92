// Fault drills against the real server and the real Firebird server: the club database shut down
// and brought back while kiosks, web members and card sales are served; the log and working
// folders full or unwritable; the HTTP port held by another program at start; a kiosk browser
// that opens and drops its push channel a thousand times. No browser: the requests are the ones
// the applications send.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer, connect } from 'node:net';
import { createSocket } from 'node:dgram';
import { appendFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startValdrix, freePort, runSql, sysdbaPassword } from './lib/server.mjs';
import { startGateway } from './lib/gateway.mjs';

const LEA = { email: 'lea.martin@example.org', code: '1234', id: 1000 };
const KARIM = { email: 'karim.dubois@example.org', code: '5678' };
// The database error code of each application.
const KIOSK_DB_ERROR = 102;
const WEB_DB_ERROR = 5;
// A basket of two articles: a card of ten sessions (120.00) and a drink (3.50).
const BASKET = [{ idArticle: 201, idTarif: 412, quantite: 1 }, { idArticle: 202, idTarif: 413, quantite: 1 }];
const BASKET_TOTAL = 123.5;

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// One JSON command as the browser applications send it; every answer must come back in 30 s.
async function command(server, path, body) {
  const response = await fetch(`${server.baseUrl}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    signal: AbortSignal.timeout(30000),
  });
  assert.equal(response.status, 200, `${path} ${body.type}`);
  return response.json();
}
const kiosk = (server, body) => command(server, '/application/borne/json', { idSession: '', ...body });
const web = (server, body) => command(server, '/APPLICATION/SERVEURWEB/json', body);

async function webLogin(server, who) {
  const r = await web(server, { type: 20001, idSession: '', email: who.email, code: who.code });
  assert.equal(r.idErreur, 0, JSON.stringify(r));
  return r.idSession;
}

// What a club serves beside its sales, at once: a kiosk log-in and a member's record read in the
// web space; each gives its application's error code.
async function kioskAndWebRound(server, idSession) {
  const [k, w] = await Promise.all([
    kiosk(server, { type: 30001, email: LEA.email, code: LEA.code }),
    web(server, { type: 20016, idSession }),
  ]);
  return { kiosk: k.idErreur, web: w.idErreur };
}

function gfix(database, ...args) {
  execFileSync('gfix', [...args, `127.0.0.1:${database}`], {
    env: { ...process.env, ISC_USER: 'SYSDBA', ISC_PASSWORD: sysdbaPassword() },
    stdio: 'pipe',
  });
}

// The hidden fields of the payment form the server hands out.
function formFields(html) {
  const fields = new URLSearchParams();
  for (const m of html.matchAll(/<input type="hidden" name="([^"]+)" value="([^"]*)"\s*\/>/g)) {
    fields.append(m[1], m[2].replace(/&amp;/g, '&').replace(/&quot;/g, '"'));
  }
  return fields;
}

// A member with a payment form at the gateway's page, ready to press "Payer".
async function basketAtTheBank(server, gateway) {
  const idSession = await webLogin(server, LEA);
  const r = await web(server, {
    type: 21006, idSession, ventes: BASKET, retour: `${server.baseUrl}/APPLICATION/SERVEURWEB/#/paiement`, mobile: 'false',
  });
  assert.equal(r.idErreur, 0, JSON.stringify(r));
  const page = await fetch(gateway.page, {
    method: 'POST', body: formFields(r.formulaire), signal: AbortSignal.timeout(30000),
  });
  assert.equal(page.status, 200);
  const id = (await page.text()).match(/name="paiement" value="([^"]+)"/)[1];
  return { idSession, id };
}

// "Payer" on the gateway's page: the gateway notifies the server before it answers the browser.
async function pay(gateway, payment) {
  const response = await fetch(`http://127.0.0.1:${gateway.port}/simulateur/choix`, {
    method: 'POST',
    body: new URLSearchParams({ paiement: payment.id, bouton: 'Payer' }),
    redirect: 'manual',
    signal: AbortSignal.timeout(60000),
  });
  assert.equal(response.status, 303);
}

// One server for the drills that need no fresh start: its TEMP folder (error log and working
// folder) on a small file system of its own when this machine lets the test mount one.
describe('a club server under faults', () => {
  let gateway;
  let server;
  let folder;

  before(async () => {
    folder = mountSmallFolder();
    gateway = await startGateway();
    server = await startValdrix({
      name: 'drills',
      settings: { Serveur0: ['IPExterne=127.0.0.1'], Valdrix: gateway.valdrixSettings },
      env: folder ? { TEMP: folder } : {},
    });
  });

  after(async () => {
    try { gfix(server.database, '-online', 'normal'); } catch { /* online already */ }
    await server?.stop();
    await gateway?.stop();
    if (folder) {
      try { execFileSync('umount', [folder], { stdio: 'pipe' }); } catch { execFileSync('umount', ['-l', folder], { stdio: 'pipe' }); }
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a kiosk browser that opens its push channel a thousand times leaves no descriptor and no memory behind', async (t) => {
    const config = await kiosk(server, { type: 30000 });
    assert.equal(config.idErreur, 0);
    assert.ok(config.portWebSocket > 0);
    // Warm up, so that what is allocated once is counted in the start.
    for (let i = 0; i < 50; i++) await openAndDrop(config.portWebSocket, true);
    await sleep(500);
    const start = usage(server.pid);

    for (let i = 0; i < 1000; i++) await openAndDrop(config.portWebSocket, i % 4 !== 0);

    // The server closes its side on its own time; give it a moment.
    let end = usage(server.pid);
    for (let i = 0; i < 50 && end.fds > start.fds + 2; i++) {
      await sleep(200);
      end = usage(server.pid);
    }
    t.diagnostic(`descriptors ${start.fds} -> ${end.fds}, resident memory ${start.rssKb} kB -> ${end.rssKb} kB`);
    assert.ok(end.fds <= start.fds + 2, `descriptors ${start.fds} -> ${end.fds}`);
    assert.ok(end.rssKb <= start.rssKb + 8 * 1024, `resident memory ${start.rssKb} kB -> ${end.rssKb} kB`);
    // The channel still works: one more browser is welcomed.
    await openAndDrop(config.portWebSocket, true);
    assert.equal((await kiosk(server, { type: 30000 })).portWebSocket, config.portWebSocket);
  });

  test('every request answers its database error while it is away, service comes back, and no sale is half recorded', async (t) => {
    const firstSale = Number(server.rows('SELECT COALESCE(MAX(VTE_ID), 0) AS N FROM VENTE')[0].N);
    const idSession = await webLogin(server, KARIM);
    assert.deepEqual(await kioskAndWebRound(server, idSession), { kiosk: 0, web: 0 });

    // Four members at the bank's page: one pays before, one while the database goes, one
    // while it is away, one after it is back.
    const payments = [];
    for (let i = 0; i < 4; i++) payments.push(await basketAtTheBank(server, gateway));
    await pay(gateway, payments[0]);

    const going = pay(gateway, payments[1]);
    gfix(server.database, '-shut', 'full', '-force', '0');
    await going;
    const away = Date.now();
    const seen = [];
    while (Date.now() - away < 4000) seen.push(await kioskAndWebRound(server, idSession));
    await pay(gateway, payments[2]);
    assert.ok(seen.length > 0);
    assert.deepEqual(seen.filter((s) => s.kiosk !== KIOSK_DB_ERROR || s.web !== WEB_DB_ERROR), [],
      'an answer other than the database error while the database was away');
    // A member logging in meets the same error, not an unexpected one.
    const login = await web(server, { type: 20001, idSession: '', email: LEA.email, code: LEA.code });
    assert.equal(login.idErreur, WEB_DB_ERROR, JSON.stringify(login));

    gfix(server.database, '-online', 'normal');
    const back = Date.now();
    let round;
    while (Date.now() - back < 60000) {
      round = await kioskAndWebRound(server, idSession);
      if (round.kiosk === 0 && round.web === 0) break;
      await sleep(250);
    }
    assert.deepEqual(round, { kiosk: 0, web: 0 }, 'service did not come back within 60 s of the database');
    await pay(gateway, payments[3]);
    assert.equal(server.signal(0), true, 'the server ended');

    // Each recorded sale is whole: both articles on one operation, paid in full by card.
    const lines = server.rows(`SELECT VTE_IDOPE, VTE_IDART, VTE_QTE FROM VENTE WHERE VTE_ID > ${firstSale} AND VTE_IDCLI = ${LEA.id}`);
    const operations = [...new Set(lines.map((l) => l.VTE_IDOPE))];
    for (const op of operations) {
      const articles = lines.filter((l) => l.VTE_IDOPE === op).map((l) => `${l.VTE_IDART}x${l.VTE_QTE}`).sort();
      assert.deepEqual(articles, ['201x1', '202x1'], `sale ${op}`);
      const paid = server.rows(`SELECT COUNT(*) AS N, COALESCE(SUM(REG_MONTANT), 0) AS S FROM REGLEMENT WHERE REG_IDOPE = ${op}`)[0];
      assert.ok(Number(paid.N) >= 1, `sale ${op} without payment`);
      assert.equal(Number(paid.S), BASKET_TOTAL, `sale ${op}`);
    }
    // Payment rows without their sale, or the other way round, would be money half recorded.
    const orphans = server.rows(`SELECT COUNT(*) AS N FROM REGLEMENT WHERE REG_IDCLI = ${LEA.id} AND REG_IDOPE > 0 AND NOT EXISTS (SELECT 1 FROM VENTE WHERE VTE_IDOPE = REG_IDOPE) AND REG_INTERNET = -1`)[0];
    assert.equal(Number(orphans.N), 0);
    // Paid while the database was there: recorded. Paid while it was away: not recorded, and
    // the server said so.
    const accepted = (server.log().match(/Paybox: Ok/g) ?? []).length;
    t.diagnostic(`${seen.length} rounds while away; ${payments.length} paid, ${accepted} accepted, ${operations.length} sales recorded`);
    assert.ok(accepted >= 2, server.log());
    assert.equal(operations.length, accepted, 'sales recorded and payments the server accepted differ');
    assert.ok(operations.length <= payments.length);
    assert.match(server.log(), /Paybox: Erreur/);
  });

  test('the log and working folders full or unwritable: the server keeps serving, says once what is wrong, and writes again when it can', async (t) => {
    if (!folder) {
      t.skip('no tmpfs can be mounted here (the test needs root)');
      return;
    }
    const logFile = () => join(folder, readdirSync(folder).find((f) => f.startsWith('Log - ')));
    const working = join(folder, readdirSync(folder).find((f) => f.startsWith('brenk')));
    const idSession = await webLogin(server, LEA);
    // Requests that write to the error log (a card notice for no payment: the server logs what
    // it received) and to the working folder (the member's photo, exported anew: null when it
    // cannot be).
    const dropPhotos = () => {
      if (!statSync(working).isDirectory()) return;
      for (const f of readdirSync(working)) if (f.startsWith('client')) rmSync(join(working, f), { force: true });
    };
    const round = async () => {
      dropPhotos();
      const notice = await fetch(`${server.baseUrl}/APPLICATION/VALDRIX/paybox.html`, {
        method: 'POST', body: 'reference=1&autorisation=X&identification=1&transaction=1&erreur=00001&hmac=00',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, signal: AbortSignal.timeout(30000),
      });
      assert.equal(notice.status, 200);
      const k = await kiosk(server, { type: 30001, email: LEA.email, code: LEA.code });
      assert.equal(k.idErreur, 0, JSON.stringify(k));
      const w = await web(server, { type: 20016, idSession });
      assert.equal(w.idErreur, 0, JSON.stringify(w));
      return k.photo;
    };
    const said = (re) => (server.log().match(re) ?? []).length;
    const logSaid = () => said(/^.*journal d'erreurs.*$/gim);
    const workSaid = () => said(/^.*dossier de travail.*$/gim);

    assert.match(await round(), /^\/client[0-9a-f]{32}\.jpg$/);
    assert.equal(logSaid(), 0);
    const before = readFileSync(logFile(), 'utf8').length;

    // Full: every round still answered, the trouble said once for each folder.
    // The file system hands out whole pages: the log's last page is filled too, and the photo
    // dropped first, so that no request finds room left by the test.
    dropPhotos();
    const pad = 4096 - (statSync(logFile()).size % 4096);
    appendFileSync(logFile(), `${'.'.repeat(pad < 2 ? pad + 4094 : pad - 2)}\r\n`);
    const filler = join(folder, 'filler');
    try { writeFileSync(filler, Buffer.alloc(16 * 1024 * 1024)); } catch { /* full: what was meant */ }
    for (let i = 0; i < 5; i++) assert.equal(await round(), null);
    assert.equal(logSaid(), 1, server.log());
    assert.equal(workSaid(), 1, server.log());

    // Room again: the log grows, the photo is exported, nothing more is said.
    rmSync(filler);
    assert.match(await round(), /^\/client[0-9a-f]{32}\.jpg$/);
    assert.ok(readFileSync(logFile(), 'utf8').length > before, 'the error log was not written again');
    assert.equal(logSaid(), 1);

    // Read-only: the same, said once more since it is a new trouble.
    dropPhotos();
    execFileSync('mount', ['-o', 'remount,ro', folder]);
    try {
      for (let i = 0; i < 5; i++) assert.equal(await round(), null);
    } finally {
      execFileSync('mount', ['-o', 'remount,rw', folder]);
    }
    assert.equal(logSaid(), 2, server.log());
    assert.equal(workSaid(), 2, server.log());
    assert.match(await round(), /^\/client[0-9a-f]{32}\.jpg$/);

    // The working folder alone gone, a file in its place.
    const kept = readFileSync(logFile(), 'utf8').length;
    rmSync(working, { recursive: true, force: true });
    writeFileSync(working, 'not a folder');
    for (let i = 0; i < 5; i++) assert.equal(await round(), null);
    assert.equal(workSaid(), 3, server.log());
    assert.equal(logSaid(), 2, server.log());
    assert.ok(readFileSync(logFile(), 'utf8').length > kept);
    rmSync(working);
    mkdirSync(working);
    assert.equal(server.signal(0), true, 'the server ended');
  });
});

// A small file system of its own for the server's TEMP folder, which holds both the error log
// and the working folder; null when this machine does not let the test mount one.
function mountSmallFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'valdrix-drills-tmpfs-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=8m', 'tmpfs', folder], { stdio: 'pipe' });
    return folder;
  } catch (e) {
    rmSync(folder, { recursive: true, force: true });
    return null;
  }
}

describe('the HTTP port held by another program at start', () => {
  let holder;
  let server;
  let port;

  before(async () => {
    port = await freePort();
    holder = createServer();
    await new Promise((ok, ko) => { holder.once('error', ko); holder.listen(port, '0.0.0.0', ok); });
  });

  after(async () => {
    await server?.stop();
    await new Promise((ok) => (holder.listening ? holder.close(ok) : ok()));
  });

  test('the failure is told, the rest starts, and the interfaces come up once the port is free', async (t) => {
    server = await startValdrix({
      name: 'drills-port',
      prepare: (database) => runSql(database, [`UPDATE VALDRIX SET VLDR_PORT = ${port}`]),
      readyText: 'Erreur lors du démarrage du serveur VALDRIX',
    });
    const log = server.log();
    t.diagnostic(log.split('\n').filter((l) => /in use|utilisée|démarrage du serveur/.test(l)).join(' | '));
    assert.match(log, new RegExp(`port ${port}: (address already in use|adresse déjà utilisée)`, 'i'));
    assert.doesNotMatch(log, /Serveur VALDRIX démarré sur le port/);

    // The discovery listener answers (unless another club server on this machine holds its port).
    const errors = () => readdirSync(join(server.folder, 'tmp')).filter((f) => f.startsWith('Log - '))
      .map((f) => readFileSync(join(server.folder, 'tmp', f), 'utf8')).join('');
    if (/DemarrerInterface: UDP/.test(errors())) {
      t.diagnostic('the discovery port is held by another server here: not checked');
    } else {
      const answer = await new Promise((ok, ko) => {
        const udp = createSocket('udp4');
        const timer = setTimeout(() => { udp.close(); ko(new Error('no discovery answer')); }, 5000);
        udp.on('message', (m) => { clearTimeout(timer); udp.close(); ok(m.toString()); });
        udp.send('BRENKINTERFACEWEB_REQUEST', 8888, '127.0.0.1');
      });
      assert.equal(answer, `BRENKINTERFACEWEB_RESPONSE:${port}`);
    }
    assert.equal(server.signal(0), true, 'the server ended');

    // The program freed the port; a restart of the interfaces serves.
    await new Promise((ok) => holder.close(ok));
    server.signal('SIGHUP');
    const start = Date.now();
    while (!server.log().includes(`Serveur VALDRIX démarré sur le port ${port}`) && Date.now() - start < 60000) await sleep(100);
    const product = await fetch(`http://127.0.0.1:${port}/`, { signal: AbortSignal.timeout(30000) });
    assert.equal(product.status, 200);
  });
});

// The descriptors and resident memory of a process, from /proc.
function usage(pid) {
  const rss = Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+) kB/m)[1]);
  return { fds: readdirSync(`/proc/${pid}/fd`).length, rssKb: rss };
}

// Opens the push channel as a browser does and drops it: after the handshake, or before it.
function openAndDrop(port, handshake) {
  return new Promise((ok, ko) => {
    const socket = connect(port, '127.0.0.1');
    socket.setTimeout(10000, () => { socket.destroy(); ko(new Error('the push channel did not answer')); });
    socket.once('error', ko);
    socket.once('connect', () => {
      if (!handshake) { socket.destroy(); ok(); return; }
      socket.write([
        'GET / HTTP/1.1', `Host: 127.0.0.1:${port}`, 'Upgrade: websocket', 'Connection: Upgrade',
        'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==', 'Sec-WebSocket-Version: 13', '', '',
      ].join('\r\n'));
    });
    socket.on('data', (d) => {
      if (!d.toString().startsWith('HTTP/1.1 101')) { socket.destroy(); ko(new Error(d.toString())); return; }
      socket.destroy();
      ok();
    });
  });
}

