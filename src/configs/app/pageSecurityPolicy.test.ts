import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { inlineScriptsOf, originsOf, pageSecurityPolicy } from './pageSecurityPolicy';

const page = `<!doctype html><html><head>
<script>
  document.title = 'boot';
</script>
<script type="module" src="/assets/index.js"></script>
<SCRIPT data-x="1">window.a=1</SCRIPT >
</head><body><script type="module" crossorigin src="/assets/other.js"></script></body></html>`;

const sha256 = (text: string) => createHash('sha256').update(text, 'utf8').digest('base64');

function directives(policy: string): Map<string, string[]> {
  return new Map(policy.split('; ').map((d) => {
    const [name, ...sources] = d.split(' ');
    return [name!, sources];
  }));
}

describe('the page security policy', () => {
  it('finds only the inline scripts, with their exact text', () => {
    expect(inlineScriptsOf(page)).toEqual(["\n  document.title = 'boot';\n", 'window.a=1']);
  });

  it('allows scripts from the origin and the inline scripts by hash, and nothing else', () => {
    const policy = directives(pageSecurityPolicy(page, ['http://127.0.0.1:6590/vireo-api', 'https://svc.example:8443/']));
    expect(policy.get('script-src')).toEqual([
      "'self'",
      "'wasm-unsafe-eval'",
      `'sha256-${sha256("\n  document.title = 'boot';\n")}'`,
      `'sha256-${sha256('window.a=1')}'`,
    ]);
    expect(policy.get('connect-src')).toEqual(["'self'", 'blob:', 'http://127.0.0.1:6590', 'https://svc.example:8443']);
    expect(policy.get('worker-src')).toEqual(["'self'"]);
    for (const [name, value] of [['object-src', "'none'"], ['frame-ancestors', "'none'"], ['base-uri', "'none'"]]) {
      expect(policy.get(name!)).toEqual([value]);
    }
    expect(policy.get('script-src')).not.toContain("'unsafe-inline'");
  });

  it('refuses a service address that is not absolute', () => {
    expect(() => originsOf(['/vireo-api'])).toThrow();
    expect(() => originsOf(['data:text/plain,x'])).toThrow(/no origin/);
  });
});
