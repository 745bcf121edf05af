// Validates the served style with the style specification's validator and checks that
// every layer's source exists. Usage: node validate_style.mjs PATH_TO_vireo-map-style
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(`${process.cwd()}/package.json`);
const { validateStyleMin } = require('@maplibre/maplibre-gl-style-spec');

const style = JSON.parse(execFileSync(process.argv[2], ['http://127.0.0.1:6590'], { encoding: 'utf8' }));
const problems = validateStyleMin(style).map((e) => e.message);
for (const layer of style.layers) {
  if (layer.source && !style.sources[layer.source]) problems.push(`${layer.id}: unknown source ${layer.source}`);
}
const ids = new Set(style.layers.map((l) => l.id));
for (const id of ['background', 'water', 'natural_earth', 'satellite-imagery', 'dem-color-relief', 'dem-hillshade',
  'efb-airways', 'efb-airways-label', 'efb-airways-label-arraw', 'efb-airports', 'efb-vors', 'amm-runway',
  'efb-controlled-airspace-line', 'efb-fir-uir-line', 'efb-grid-mora-outline']) {
  if (!ids.has(id)) problems.push(`missing layer ${id}`);
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.log(`style valid: ${style.layers.length} layers, ${Object.keys(style.sources).length} sources`);
