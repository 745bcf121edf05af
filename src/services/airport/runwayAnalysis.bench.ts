// Wind figures, favoured runways and the briefing for the demo airport with the most runway ends
// (ZSPD, 10 ends). Run: npx vitest bench --run src/services/airport/runwayAnalysis.bench.ts
import { bench, describe } from 'vitest';
import { computeRunwayWindMetrics, recommendedRunways } from '../../utils/airport/runwayUsage';
import { buildRunwayBriefing } from './runwayAnalysis';

const pair = (a: string, b: string, trueBearing: number, length: number) => [
  { runway_identifier: a, runway_true_bearing: trueBearing, runway_magnetic_bearing: trueBearing + 5.5, runway_length: length },
  { runway_identifier: b, runway_true_bearing: trueBearing + 180, runway_magnetic_bearing: trueBearing + 185.5, runway_length: length },
];
const zspd = [
  ...pair('RW16L', 'RW34R', 160.5, 12467),
  ...pair('RW16R', 'RW34L', 160.5, 12467),
  ...pair('RW17L', 'RW35R', 160.5, 13123),
  ...pair('RW17R', 'RW35L', 160.5, 11154),
  ...pair('RW15', 'RW33', 150.5, 11155),
];
const weather = { metar: { icaoId: 'ZSPD', wdir: 250, wspd: 22 }, taf: null };

describe('runway wind at ZSPD (10 ends)', () => {
  bench('wind figures + favoured runways', () => {
    computeRunwayWindMetrics(zspd, weather);
    recommendedRunways(zspd, weather);
  });
  bench('briefing (en-US)', () => {
    buildRunwayBriefing(zspd, weather, computeRunwayWindMetrics(zspd, weather), undefined, 'en-US');
  });
  bench('briefing (zh-CN)', () => {
    buildRunwayBriefing(zspd, weather, computeRunwayWindMetrics(zspd, weather), undefined, 'zh-CN');
  });
});
