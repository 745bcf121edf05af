// Times the generated module's encryptData in Node: node bench_wasm.mjs [module.mjs]
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';

const modulePath =
  process.argv[2] ??
  fileURLToPath(new URL('../../../src/utils/wasm/tarsel-crypto/generated/tarsel_crypto.mjs', import.meta.url));
const wasmBinary = readFileSync(modulePath.replace(/\.mjs$/, '.wasm'));

const startLoad = performance.now();
const { default: createTarselCrypto } = await import(pathToFileURL(modulePath).href);
const module = await createTarselCrypto({ wasmBinary });
console.log(`instantiate: ${(performance.now() - startLoad).toFixed(2)} ms`);

for (const size of [1024, 64 * 1024]) {
  const text = 'a'.repeat(size);
  for (let i = 0; i < 20; i += 1) module.encryptData(text);
  const rounds = size > 4096 ? 200 : 2000;
  const start = performance.now();
  const startCpu = process.cpuUsage();
  for (let i = 0; i < rounds; i += 1) module.encryptData(text);
  const cpu = process.cpuUsage(startCpu);
  const wall = ((performance.now() - start) * 1000) / rounds;
  const cpuPerOp = (cpu.user + cpu.system) / rounds;
  console.log(`encryptData ${size} B: ${wall.toFixed(1)} µs/op wall, ${cpuPerOp.toFixed(1)} µs/op CPU (${rounds} rounds)`);
}
