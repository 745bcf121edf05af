// Particle advance at the full budget of 700: npx vitest bench --run src/services/map/weatherRadar/windAdvance.bench.ts
import { bench, describe } from 'vitest';
import { windFile, windManager } from './testing/fakeWindMap';

const { wind, ready } = windManager(2, windFile((lat) => 8 * Math.cos((lat * Math.PI) / 45), (lat) => 3 * Math.sin((lat * Math.PI) / 30)), { lng: 116, lat: 31 });
await ready;
wind.particles = [];
for (let i = 0; i < 700; i++) wind.particles.push(wind.newParticle());

describe('wind particles', () => {
  bench('advance 700 particles, one frame', () => wind.advance(1 / 41), { time: 3000 });
});
