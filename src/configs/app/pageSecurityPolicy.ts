/**
 * The Content-Security-Policy of the shipped page, composed when the interface is built
 * (the build writes it next to the page; the service and the desktop host send it).
 *
 * - Scripts: the page's own origin, plus the hashes of the page's inline scripts, plus
 *   'wasm-unsafe-eval' so the WebAssembly modules can be compiled. No eval, no injected
 *   inline script.
 * - Connections and images: the page's origin and the service addresses the build names.
 *   Images also from data: (the map's symbols are SVG data addresses drawn into pixels) and
 *   blob: (a downloaded chart file is shown from its object URL; the map reads the chart it
 *   lays over the map from one, hence blob: connections too).
 * - Frames: the page's origin and blob: (a PDF chart is shown by the web view's PDF viewer in
 *   a frame).
 * - Workers: only the page's own origin: the map's worker is a file of the build, not a
 *   blob: address.
 * - Styles may be inline: the start-up splash is an inline style sheet and components set
 *   style attributes.
 */
import { createHash } from 'node:crypto';

/** The contents of the inline (address-less) script elements of an HTML document. */
export function inlineScriptsOf(html: string): string[] {
  const scripts: string[] = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) {
    const attributes = match[1] ?? '';
    if (/\bsrc\s*=/i.test(attributes)) continue;
    scripts.push(match[2] ?? '');
  }
  return scripts;
}

/** A CSP hash source for a script's exact text. */
export function scriptHashSource(script: string): string {
  return `'sha256-${createHash('sha256').update(script, 'utf8').digest('base64')}'`;
}

/** The origin ("scheme://host[:port]") of each address; throws on an address that is not absolute. */
export function originsOf(addresses: readonly string[]): string[] {
  const origins = addresses.map((address) => {
    const url = new URL(address);
    if (url.origin === 'null') throw new Error(`service address ${address} has no origin`);
    return url.origin;
  });
  return [...new Set(origins)];
}

export function pageSecurityPolicy(html: string, serviceAddresses: readonly string[]): string {
  const hashes = [...new Set(inlineScriptsOf(html).map(scriptHashSource))];
  const services = originsOf(serviceAddresses);
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['script-src', ["'self'", "'wasm-unsafe-eval'", ...hashes]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
    ['img-src', ["'self'", 'data:', 'blob:', ...services]],
    ['font-src', ["'self'"]],
    ['connect-src', ["'self'", 'blob:', ...services]],
    ['frame-src', ["'self'", 'blob:']],
    ['worker-src', ["'self'"]],
    ['object-src', ["'none'"]],
    ['frame-ancestors', ["'none'"]],
    ['base-uri', ["'none'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}
