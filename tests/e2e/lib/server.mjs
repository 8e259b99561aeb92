// The real valdrix on a fresh copy of the demo club database, served by the local Firebird
// server, on a free port. Each call gets its own database, configuration, TEMP and lock folder.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const buildDir = process.env.VALDRIX_BUILD_DIR || join(root, 'build');
const binary = join(buildDir, 'src/app/valdrix');
const databases = '/var/tmp/valdrix-e2e';

export function sysdbaPassword() {
  if (process.env.ISC_PASSWORD) return process.env.ISC_PASSWORD;
  const text = readFileSync('/etc/firebird/3.0/SYSDBA.password', 'utf8');
  const line = text.split('\n').filter((l) => l.startsWith('ISC_PASSWORD=')).pop() || '';
  return line.slice('ISC_PASSWORD='.length).replace(/^"|"$/g, '');
}

export async function freePort() {
  return new Promise((ok, ko) => {
    const srv = createServer();
    srv.once('error', ko);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => ok(port));
    });
  });
}

// Runs SQL statements on a database of the local server, in one committed script.
export function runSql(database, statements) {
  const script = [
    `CONNECT '127.0.0.1:${database}' USER 'SYSDBA' PASSWORD '${sysdbaPassword().replace(/'/g, "''")}';`,
    ...statements.map((s) => (s.trim().endsWith(';') ? s : `${s};`)),
    'COMMIT;',
  ].join('\n');
  return execFileSync('isql-fb', ['-q', '-b'], { input: script, encoding: 'utf8' });
}

// The rows of one query, each an object of its columns (isql's list output: one "NAME value" line
// per column, a blank line between rows).
export function queryRows(database, query) {
  const rows = [];
  let row = null;
  for (const line of runSql(database, ['SET LIST ON', query]).split('\n')) {
    const m = line.match(/^(\S+)\s+(.*)$/);
    if (!m) {
      if (row) rows.push(row);
      row = null;
      continue;
    }
    row ??= {};
    row[m[1]] = m[2].trim();
  }
  if (row) rows.push(row);
  return rows;
}

async function answers(port) {
  try {
    return (await fetch(`http://127.0.0.1:${port}/`)).ok;
  } catch {
    return false;
  }
}

function createDatabase(name) {
  mkdirSync(databases, { recursive: true });
  try { execFileSync('chown', ['firebird:firebird', databases]); } catch { /* not root: the folder must already suit */ }
  chmodSync(databases, 0o777);
  const file = join(databases, `${name}-${process.pid}-${Date.now()}.fdb`);
  execFileSync(join(root, 'scripts/db-create'), ['--force', `127.0.0.1:${file}`], { stdio: 'pipe' });
  return file;
}

// Starts valdrix; `prepare(database)` may change the demo data before the start; `settings` adds
// lines to sections of brenkKR4.conf ({ Valdrix: ['Key=value'], Serveur0: [...] }); `args` and
// `env` are added to the program's command line and environment. With "--console" the log goes
// to the console's window, not to the standard output: the server is ready when its port answers.
// `readyText`: the log text that tells the start is over, when it is not the HTTP server's.
export async function startValdrix({ name = 'e2e', prepare, settings = {}, args = [], env = {}, readyText = 'Serveur VALDRIX démarré sur le port' } = {}) {
  const database = createDatabase(name);
  const port = await freePort();
  runSql(database, [`UPDATE VALDRIX SET VLDR_PORT = ${port}`]);
  if (prepare) await prepare(database);

  const folder = mkdtempSync(join(tmpdir(), 'valdrix-e2e-'));
  mkdirSync(join(folder, 'tmp'));
  writeFileSync(join(folder, 'brenkKR4.conf'), [
    '[Serveur0]', 'IPServeur=127.0.0.1', `Alias=${database}`, `MotDePasse=${sysdbaPassword()}`,
    `Racine=${folder}`, ...(settings.Serveur0 ?? []), '',
    // The page a recovery mail links to: without it the web space refuses to send one.
    '[Valdrix]', 'ServeurWebPageCode=https://code.essai.example/', ...(settings.Valdrix ?? []), '',
  ].join('\n'));

  const child = spawn(binary, args, {
    env: { ...process.env, VALDRIX_DOSSIER: folder, TEMP: join(folder, 'tmp'), XDG_RUNTIME_DIR: folder, LANG: 'fr_FR.UTF-8', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal })));

  await new Promise((ok, ko) => {
    const timer = setTimeout(() => ko(new Error(`valdrix did not start:\n${output}`)), 60000);
    const withConsole = args.includes('--console');
    const check = async () => {
      if (withConsole ? await answers(port) : output.includes(readyText)) { clearTimeout(timer); ok(); }
      else if (child.exitCode !== null) { clearTimeout(timer); ko(new Error(`valdrix ended:\n${output}`)); }
      else setTimeout(check, 50);
    };
    check();
  });

  return {
    port,
    pid: child.pid,
    baseUrl: `http://127.0.0.1:${port}`,
    database,
    folder,
    log: () => output,
    // How the process ended: { code, signal }.
    exited,
    sql: (statements) => runSql(database, statements),
    rows: (query) => queryRows(database, query),
    // Sends a signal to the server (SIGHUP restarts its interfaces).
    signal: (name) => child.kill(name),
    // A card put on a club reader, as scripts/present-card writes it, for the address the server
    // printed at start ("Adresse IP (Interne)"); `options` as the script takes them.
    presentCard(card, options = []) {
      const match = output.match(/Adresse IP \(Interne\): (\S+)/);
      if (!match) throw new Error(`no internal address in the log:\n${output}`);
      return execFileSync(join(root, 'scripts', 'present-card'), [
        '--database', `127.0.0.1:${database}`, '--server', match[1], ...options, String(card),
      ], { cwd: root, env: { ...process.env, ISC_PASSWORD: sysdbaPassword() }, encoding: 'utf8' });
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((ok) => { child.once('exit', ok); setTimeout(ok, 10000); });
      }
      rmSync(folder, { recursive: true, force: true });
      try { runSql(database, []); } catch { /* already gone */ }
      try { execFileSync('isql-fb', ['-q'], { input: `CONNECT '127.0.0.1:${database}' USER 'SYSDBA' PASSWORD '${sysdbaPassword()}'; DROP DATABASE;` }); } catch { rmSync(database, { force: true }); }
    },
  };
}
