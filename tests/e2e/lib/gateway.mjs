// The stand-in card gateway (the build's gateway_simulator) on a free loopback port: its payment
// page, where the browser is sent to pay, and the public key valdrix checks its notices with.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir } from './server.mjs';

// The demo club's merchant key (its card payment mode in the demo database).
export const DEMO_HMAC_KEY = '0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF';

export async function startGateway({ hmacKey = DEMO_HMAC_KEY } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'valdrix-gateway-'));
  const publicKey = join(folder, 'gateway.pem');
  const child = spawn(join(buildDir, 'tests/support/gateway_simulator'),
    ['--hmac-key', hmacKey, '--port', '0', '--public-key-out', publicKey],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });

  const port = await new Promise((ok, ko) => {
    const timer = setTimeout(() => ko(new Error(`the gateway simulator did not start:\n${output}`)), 15000);
    const check = () => {
      const m = output.match(/^PORT (\d+)$/m);
      if (m) { clearTimeout(timer); ok(Number(m[1])); }
      else if (child.exitCode !== null) { clearTimeout(timer); ko(new Error(`the gateway simulator ended:\n${output}`)); }
      else setTimeout(check, 20);
    };
    child.once('error', (e) => { clearTimeout(timer); ko(e); });
    check();
  });

  const page = `http://127.0.0.1:${port}/cgi/MYchoix_pagepaiement.cgi`;
  return {
    port,
    page,
    publicKey,
    log: () => output,
    // What valdrix needs to send its members to this gateway and to trust its notices.
    valdrixSettings: [`PayboxPagePreproduction=${page}`, `PayboxPageProduction=${page}`, `PayboxClePublique=${publicKey}`],
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((ok) => { child.once('exit', ok); setTimeout(ok, 5000); });
      }
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
