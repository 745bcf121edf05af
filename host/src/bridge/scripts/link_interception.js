// Sends web links to the system browser: a primary-button click the page has
// not cancelled, without Meta or Alt, on a link that opens a new window
// (target "_blank", or Ctrl / Shift held), to an http, https, mailto or tel address.
(() => {
  const schemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const origin = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    const anchor = origin ? origin.closest('a[href]') : null;
    if (!anchor) return;
    if (!(anchor.getAttribute('target') === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(anchor.getAttribute('href'), document.baseURI);
    } catch {
      return;
    }
    if (!schemes.has(url.protocol)) return;
    const host = window.__VIREO_HOST__;
    if (!host) return;
    event.preventDefault();
    host.invoke('plugin:opener|open_url', { url: url.href }).catch((error) => console.error('[opener] open_url failed:', error));
  });
})();
