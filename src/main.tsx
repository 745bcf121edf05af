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

// A page opened in the background gets no animation frame until shown, and has
// nothing to paint: it starts at once. A visible page waits for its first frame,
// however late it comes: a timer fallback would, on a busy machine, fire before
// that frame and evaluate the whole interface ahead of the splash.
if (document.visibilityState === 'hidden') setTimeout(start, 0);
else requestAnimationFrame(() => setTimeout(start, 0));
