import { isSingleLineTextInput } from './preventSingleLineInputEnterDefault';

export const KEYBOARD_OPEN_THRESHOLD_PX = 120;
export const REVEAL_DELAYS_MS = [80, 300, 560] as const;
const BOTTOM_MARGIN_PX = 12;

export function isEditableElement(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement)) return false;
  if (el instanceof HTMLTextAreaElement) return !el.disabled;
  if (el instanceof HTMLInputElement) return isSingleLineTextInput(el);
  return el.isContentEditable;
}

/** Height hidden by the on-screen keyboard, from the layout and visual viewports. */
export function keyboardHeight(innerHeight: number, viewport: { height: number; offsetTop: number } | null): number {
  if (!viewport) return 0;
  return Math.max(0, Math.round(innerHeight - viewport.height - viewport.offsetTop));
}

/**
 * Publishes the on-screen keyboard height as `--ts-kb-height` (and
 * `data-ts-kb-open` while it is open) on the root element, keeps the focused
 * field in view, and lets a tap elsewhere close the keyboard. Returns the uninstaller.
 */
export function installKeyboardInset(win: Window = window): () => void {
  const doc = win.document;
  const root = doc.documentElement;
  const vv = win.visualViewport ?? null;
  let frame = 0;
  const revealTimers = new Set<ReturnType<typeof setTimeout>>();

  const publish = (height: number) => {
    root.style.setProperty('--ts-kb-height', `${height}px`);
    root.toggleAttribute('data-ts-kb-open', height > KEYBOARD_OPEN_THRESHOLD_PX);
  };

  const measure = () => {
    frame = 0;
    publish(isEditableElement(doc.activeElement) ? keyboardHeight(win.innerHeight, vv) : 0);
  };
  const schedule = () => {
    if (!frame) frame = win.requestAnimationFrame(measure);
  };

  const reveal = (el: HTMLElement) => {
    if (doc.activeElement !== el) return;
    const box = el.getBoundingClientRect();
    const top = vv?.offsetTop ?? 0;
    const bottom = top + (vv?.height ?? win.innerHeight);
    if (box.top < top || box.bottom > bottom - BOTTOM_MARGIN_PX) el.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
  };

  const onFocusIn = (event: FocusEvent) => {
    const el = event.target as Element | null;
    schedule();
    if (!isEditableElement(el)) return;
    revealTimers.forEach(clearTimeout);
    revealTimers.clear();
    for (const delay of REVEAL_DELAYS_MS) {
      const id = setTimeout(() => {
        revealTimers.delete(id);
        reveal(el);
      }, delay);
      revealTimers.add(id);
    }
  };

  const onPointerDown = (event: PointerEvent) => {
    const focused = doc.activeElement;
    if (!isEditableElement(focused)) return;
    const target = event.target as Node | null;
    if (target && focused.contains(target)) return;
    if (target instanceof Element && isEditableElement(target)) return;
    focused.blur();
  };

  vv?.addEventListener('resize', schedule);
  vv?.addEventListener('scroll', schedule);
  doc.addEventListener('focusin', onFocusIn);
  doc.addEventListener('focusout', schedule);
  doc.addEventListener('pointerdown', onPointerDown, true);
  publish(0);

  return () => {
    vv?.removeEventListener('resize', schedule);
    vv?.removeEventListener('scroll', schedule);
    doc.removeEventListener('focusin', onFocusIn);
    doc.removeEventListener('focusout', schedule);
    doc.removeEventListener('pointerdown', onPointerDown, true);
    if (frame) win.cancelAnimationFrame(frame);
    revealTimers.forEach(clearTimeout);
  };
}
