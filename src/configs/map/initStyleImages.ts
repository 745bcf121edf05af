/**
 * Symbols the served style refers to by key. Each is an inline SVG drawn at
 * its pixel size; SDF images are white shapes that `icon-color` tints.
 */
export interface StyleImageEntry {
  imageKey: string;
  imageData: string;
  width: number;
  height: number;
  isSdf: boolean;
}

function svg(width: number, height: number, body: string): string {
  const doc = `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(doc)}`;
}

function entry(imageKey: string, width: number, height: number, body: string, isSdf = false): StyleImageEntry {
  return { imageKey, imageData: svg(width, height, body), width, height, isSdf };
}

const RING = (fill: string, stroke: string) =>
  `<circle cx="44" cy="44" r="30" fill="${fill}" stroke="${stroke}" stroke-width="8"/>`;
const TICKS = '<path d="M44 6v14M44 68v14M6 44h14M68 44h14" stroke="#2f6b4f" stroke-width="7"/>';
const HEXAGON = 'M28 20h32l16 24-16 24H28L12 44z';
const TRIANGLE = (s: number, inset: number) => `M${s / 2} ${inset}L${s - inset} ${s - inset}H${inset}z`;
const STAR = 'M44 8l9 26h27l-22 16 9 27-23-17-23 17 9-27-22-16h27z';
const PLANE = (fill: string) =>
  `<path d="M35 4c3 0 4 4 4 8v14l24 14v6l-24-7v14l7 6v5l-11-3-11 3v-5l7-6V39L7 46v-6l24-14V12c0-4 1-8 4-8z" fill="${fill}" stroke="#1e293b" stroke-width="2"/>`;
const PLANE_128 = (fill: string) =>
  `<g transform="scale(1.83)">${PLANE(fill)}</g>`;

export const STYLE_IMAGES: readonly StyleImageEntry[] = [
  entry('airport.hard_ifr', 88, 88, RING('#ffffff', '#2f6b4f') + TICKS),
  entry('airport.hard_vfr', 88, 88, RING('#ffffff', '#7a4cb0') + '<path d="M44 6v14M44 68v14M6 44h14M68 44h14" stroke="#7a4cb0" stroke-width="7"/>'),
  entry('airport.soft', 88, 88, RING('#ffffff', '#7a4cb0')),
  entry('airport.water', 88, 88, RING('#e6f2ff', '#2563eb') + '<path d="M24 48q10-10 20 0t20 0" fill="none" stroke="#2563eb" stroke-width="6"/>'),
  entry('airway.background', 34, 9, '<rect x="0" y="0" width="34" height="9" rx="2" fill="#ffffff"/>', true),
  entry('airway.arrow.forward', 18, 40, '<path d="M9 0L18 14H12V40H6V14H0z" fill="#ffffff"/>', true),
  entry('airway.arrow.backward', 18, 40, '<path d="M9 40L18 26H12V0H6V26H0z" fill="#ffffff"/>', true),
  entry('navaid.ndb', 51, 50, '<circle cx="25.5" cy="25" r="20" fill="none" stroke="#7a3b8f" stroke-width="5" stroke-dasharray="3 3"/><circle cx="25.5" cy="25" r="5" fill="#7a3b8f"/>'),
  entry('tacan', 88, 88, `<path d="${HEXAGON}" fill="none" stroke="#1f3b5b" stroke-width="5"/><path d="M28 20l-8-12M60 20l8-12M44 68v14" stroke="#1f3b5b" stroke-width="7"/>`),
  entry('vor.dme', 88, 88, `<rect x="14" y="14" width="60" height="60" fill="none" stroke="#1f3b5b" stroke-width="5"/><path d="${HEXAGON}" fill="none" stroke="#1f3b5b" stroke-width="5"/><circle cx="44" cy="44" r="4" fill="#1f3b5b"/>`),
  entry('vor.only', 88, 88, `<path d="${HEXAGON}" fill="none" stroke="#1f3b5b" stroke-width="5"/><circle cx="44" cy="44" r="4" fill="#1f3b5b"/>`),
  entry('vortac', 88, 88, `<path d="${HEXAGON}" fill="#dbe7f5" stroke="#1f3b5b" stroke-width="5"/><path d="M28 20l-8-12M60 20l8-12M44 68v14" stroke="#1f3b5b" stroke-width="7"/>`),
  entry('waypoint.conventional', 76, 76, `<path d="${TRIANGLE(76, 12)}" fill="none" stroke="#000000" stroke-width="5"/>`),
  entry('waypoint.conventional.compulsory', 76, 76, `<path d="${TRIANGLE(76, 12)}" fill="#000000"/>`),
  entry('waypoint.rnav', 88, 88, `<path d="${STAR}" fill="none" stroke="#000000" stroke-width="5"/>`),
  entry('waypoint.rnav.compulsory', 88, 88, `<path d="${STAR}" fill="#000000"/>`),
  entry('waypoint.vfr', 64, 64, '<path d="M32 6L58 58H6z" fill="#7a4cb0" fill-opacity="0.25" stroke="#7a4cb0" stroke-width="4"/>'),
  entry(
    'vor.compassrose',
    190,
    200,
    '<circle cx="95" cy="100" r="88" fill="none" stroke="#1f3b5b" stroke-width="2"/>' +
      Array.from({ length: 36 }, (_, i) => {
        const a = (i * 10 * Math.PI) / 180;
        const inner = i % 9 === 0 ? 72 : 80;
        const x1 = 95 + inner * Math.sin(a);
        const y1 = 100 - inner * Math.cos(a);
        const x2 = 95 + 88 * Math.sin(a);
        const y2 = 100 - 88 * Math.cos(a);
        return `<line x1="${x1.toFixed(1)}" y1="${y1.toFixed(1)}" x2="${x2.toFixed(1)}" y2="${y2.toFixed(1)}" stroke="#1f3b5b" stroke-width="2"/>`;
      }).join(''),
  ),
  entry('textual.atc', 35, 35, '<rect x="3" y="3" width="29" height="29" rx="6" fill="#0ea5e9" stroke="#ffffff" stroke-width="3"/>'),
  entry('textual.ownship', 70, 70, PLANE('#facc15')),
  entry('textual.terminal', 128, 128, '<circle cx="64" cy="64" r="52" fill="none" stroke="#0ea5e9" stroke-width="10"/><circle cx="64" cy="64" r="14" fill="#0ea5e9"/>'),
  entry('textual.traffic', 70, 70, PLANE('#38bdf8')),
  entry('textual.airplane.legacy', 128, 128, PLANE_128('#facc15')),
  entry('textual.airplane.others.legacy', 128, 128, PLANE_128('#ffffff')),
];
