// Encrypts texts with the generated WebAssembly module and has the native
// cipher open them: the page and the service must agree byte for byte.
// Usage: node interop_check.mjs --module M.mjs --open vireo_crypto_open --key-file KEY
//          [--sodium-version V]  (the native libsodium's version, which the module must link)
// Exit 77 (skipped) when the module or the key has not been built yet.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    module: { type: 'string' },
    open: { type: 'string' },
    'key-file': { type: 'string' },
    'sodium-version': { type: 'string' },
  },
});
const wasmPath = args.module.replace(/\.mjs$/, '.wasm');
const privateKey = process.env.VIREO_PAYLOAD_PRIVATE_KEY ?? (existsSync(args['key-file']) ? readFileSync(args['key-file'], 'utf8') : null);
if (!existsSync(args.module) || !existsSync(wasmPath) || !privateKey) {
  console.log('skipped: run `make wasm` first');
  process.exit(77);
}

const { default: createTarselCrypto } = await import(args.module);
const module = await createTarselCrypto({ wasmBinary: readFileSync(wasmPath) });

const texts = [
  '',
  'ASCII: {"time":1765800000000,"au":"p@ss w0rd"}',
  '中文：上海浦东国际机场 ZSPD 跑道 35L',
  '日本語：東京国際空港の滑走路を確認してください',
  'emoji ✈️🛫 and accents àéîõü',
  'x'.repeat(60 * 1024) + '航'.repeat(1365) + 'ab', // 64 KiB of UTF-8
];
const ciphertexts = texts.map((text) => module.encryptData(text));

let failures = 0;
const fail = (message) => {
  console.error(`FAIL ${message}`);
  failures += 1;
};
ciphertexts.forEach((ciphertext, i) => {
  const bytes = Buffer.byteLength(texts[i], 'utf8');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(ciphertext)) fail(`text ${i}: output is not standard Base64`);
  if (ciphertext.length !== Math.ceil((32 + bytes + 16) / 3) * 4) fail(`text ${i}: unexpected length`);
});
if (module.encryptData('same') === module.encryptData('same')) fail('two encryptions of one text are equal');
const linked = typeof module.sodiumVersion === 'function' ? module.sodiumVersion() : 'none';
if (args['sodium-version'] && linked !== args['sodium-version']) {
  fail(`the module links libsodium ${linked}, the native build ${args['sodium-version']}`);
}

const dir = mkdtempSync(join(tmpdir(), 'vireo-interop-'));
try {
  const keyFile = join(dir, 'payload.key');
  writeFileSync(keyFile, privateKey, { mode: 0o600 });
  const tampered = Buffer.from(ciphertexts[1], 'base64');
  tampered[40] ^= 1;
  const run = spawnSync(args.open, [keyFile], {
    input: [...ciphertexts, tampered.toString('base64')].join('\n') + '\n',
    encoding: 'utf8',
    maxBuffer: 16 * 1024 * 1024,
  });
  if (run.status !== 0) throw new Error(`${args.open} failed: ${run.stderr}`);
  const opened = run.stdout.trimEnd().split('\n');
  texts.forEach((text, i) => {
    if (opened[i] !== Buffer.from(text, 'utf8').toString('hex')) {
      fail(`text ${i}: the native side opened something else (is the module built for this key?)`);
    }
  });
  if (opened[texts.length] !== '-') fail('a tampered ciphertext was opened');
} finally {
  rmSync(dir, { recursive: true, force: true });
}

if (failures > 0) process.exit(1);
console.log(`ok: ${texts.length} texts encrypted in WebAssembly and opened natively`);
