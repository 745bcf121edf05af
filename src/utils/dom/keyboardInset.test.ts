import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installKeyboardInset, keyboardHeight } from './keyboardInset';

describe('keyboard inset', () => {
  it.each([
    [800, { height: 800, offsetTop: 0 }, 0],
    [800, { height: 460, offsetTop: 0 }, 340],
    [800, { height: 460, offsetTop: 40 }, 300],
    [800, { height: 900, offsetTop: 0 }, 0],
    [800, null, 0],
  ])('inner height %i, viewport %j → %i px', (inner, vv, expected) => {
    expect(keyboardHeight(inner, vv)).toBe(expected);
  });

  describe('on the page', () => {
    let uninstall: () => void;
    const viewport = Object.assign(new EventTarget(), { height: 800, offsetTop: 0 });
    const root = document.documentElement;

    beforeEach(() => {
      vi.useFakeTimers();
      vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(800);
      Object.defineProperty(window, 'visualViewport', { value: viewport, configurable: true });
      document.body.innerHTML = '<input id="f" type="text"><button id="b">x</button><div id="plain"></div>';
      uninstall = installKeyboardInset();
    });
    afterEach(() => {
      uninstall();
      vi.useRealTimers();
      viewport.height = 800;
    });

    const frame = () => vi.advanceTimersByTime(20);

    it('publishes the height while a field has focus and marks the keyboard open above 120 px', () => {
      const field = document.getElementById('f') as HTMLInputElement;
      field.focus();
      viewport.height = 700;
      viewport.dispatchEvent(new Event('resize'));
      frame();
      expect(root.style.getPropertyValue('--ts-kb-height')).toBe('100px');
      expect(root.hasAttribute('data-ts-kb-open')).toBe(false);

      viewport.height = 450;
      viewport.dispatchEvent(new Event('resize'));
      frame();
      expect(root.style.getPropertyValue('--ts-kb-height')).toBe('350px');
      expect(root.hasAttribute('data-ts-kb-open')).toBe(true);

      document.getElementById('plain')!.dispatchEvent(new Event('pointerdown', { bubbles: true }));
      expect(document.activeElement).not.toBe(field);
      frame();
      expect(root.style.getPropertyValue('--ts-kb-height')).toBe('0px');
      expect(root.hasAttribute('data-ts-kb-open')).toBe(false);
    });

    it('scrolls the focused field into view when the keyboard covers it', () => {
      const field = document.getElementById('f') as HTMLInputElement;
      const scroll = vi.fn();
      field.scrollIntoView = scroll;
      vi.spyOn(field, 'getBoundingClientRect').mockReturnValue({ top: 600, bottom: 640 } as DOMRect);
      viewport.height = 450;
      field.focus();
      vi.advanceTimersByTime(80);
      expect(scroll).toHaveBeenCalledWith({ behavior: 'smooth', block: 'nearest' });
    });
  });
});
