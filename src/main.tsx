// The static splash in index.html paints first; the interface's code is
// fetched and evaluated after that frame, so a slow machine still shows the
// splash at once.
const LOAD_FAILED_TEXT = 'The application could not be loaded. Reload to try again.';

let started = false;
function start(): void {
  if (started) return;
  started = true;
  import('./boot/startApp')
    .then(({ startApp }) => startApp())
    .catch((error: unknown) => {
      console.error('[main] start failed', error);
      const status = document.getElementById('boot-splash-status');
      if (status) status.textContent = LOAD_FAILED_TEXT;
    });
}

requestAnimationFrame(() => setTimeout(start, 0));
// Pages opened in the background get no animation frames until shown.
setTimeout(start, 250);
