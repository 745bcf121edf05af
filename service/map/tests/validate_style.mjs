// Validates the served style with the style specification's validator, checks that every
// layer's source exists, and that the interface's captured copy of the style (its tests
// run against it) is the style served now.
// Usage: node validate_style.mjs PATH_TO_vireo-map-style [--write-fixture]
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { isDeepStrictEqual } from 'node:util';

const require = createRequire(`${process.cwd()}/package.json`);
const { validateStyleMin } = require('@maplibre/maplibre-gl-style-spec');

const FIXTURE = 'src/utils/map/testing/servedStyle.json';
const style = JSON.parse(execFileSync(process.argv[2], ['http://127.0.0.1:6590'], { encoding: 'utf8' }));
if (process.argv[3] === '--write-fixture') {
  writeFileSync(FIXTURE, `${JSON.stringify(style, null, 2)}\n`);
  console.log(`wrote ${FIXTURE}`);
  process.exit(0);
}
const problems = validateStyleMin(style).map((e) => e.message);
for (const layer of style.layers) {
  if (layer.source && !style.sources[layer.source]) problems.push(`${layer.id}: unknown source ${layer.source}`);
}
const ids = new Set(style.layers.map((l) => l.id));
for (const id of ['background', 'water', 'natural_earth', 'satellite-imagery', 'dem-color-relief', 'dem-hillshade',
  'efb-airways', 'efb-airways-label', 'efb-airways-label-arraw', 'efb-airports', 'efb-vors', 'amm-runway',
  'efb-controlled-airspace-line', 'efb-fir-uir-line', 'efb-grid-mora-outline', 'efb-grid-mora-label', 'amm-runway-label',
  'waterway_river', 'waterway_other', 'place_city', 'place_town', 'place_village']) {
  if (!ids.has(id)) problems.push(`missing layer ${id}`);
}
if (!isDeepStrictEqual(JSON.parse(readFileSync(FIXTURE, 'utf8')), style)) {
  problems.push(`${FIXTURE} differs from the served style: rerun with --write-fixture`);
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.log(`style valid: ${style.layers.length} layers, ${Object.keys(style.sources).length} sources`);
