// The window programs end when the system asks them to (a service stop, a session's end): the
// database client's own signal handlers must not swallow the request, and the console must not
// wait for an operator to confirm.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startValdrix } from './lib/server.mjs';

const build = process.env.VALDRIX_BUILD_DIR;

function within(promise, ms, what) {
  return Promise.race([promise, new Promise((_, ko) => setTimeout(() => ko(new Error(`${what} still runs`)), ms))]);
}

test('valdrix --console ends on SIGTERM, without asking', async () => {
  const server = await startValdrix({ name: 'arret', args: ['--console'], env: { QT_QPA_PLATFORM: 'offscreen' } });
  try {
    server.signal('SIGTERM');
    assert.deepEqual(await within(server.exited, 15000, 'valdrix --console'), { code: 0, signal: null });
  } finally {
    await server.stop();
  }
});

for (const programme of ['crowdgate', 'entrylog']) {
  test(`${programme} ends on SIGTERM, even with its message open`, async () => {
    // No configuration beside the program: it tries the default database, fails and shows why.
    const folder = mkdtempSync(join(tmpdir(), `${programme}-`));
    const child = spawn(join(build, 'src', 'app', programme), ['--lecteur', 'clavier'], {
      env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', TEMP: folder, XDG_RUNTIME_DIR: folder },
      stdio: 'ignore',
    });
    const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal })));
    try {
      await new Promise((ok) => setTimeout(ok, 3000));
      assert.equal(child.exitCode, null, `${programme} ended by itself`);
      child.kill('SIGTERM');
      assert.deepEqual(await within(exited, 10000, programme), { code: 0, signal: null });
    } finally {
      if (child.exitCode === null) child.kill('SIGKILL');
      rmSync(folder, { recursive: true, force: true });
    }
  });
}
