import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { installSingleLineEnterRule } from './preventSingleLineInputEnterDefault';

function enterTrio(target: Element, init: KeyboardEventInit = {}) {
  const base = { key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true, cancelable: true, ...init };
  return (['keydown', 'keypress', 'keyup'] as const).map((type) => target.dispatchEvent(new KeyboardEvent(type, base)));
}

describe('single-line Enter rule', () => {
  let uninstall: () => void;
  let submits: Mock<(e: Event) => void>;

  beforeEach(() => {
    uninstall = installSingleLineEnterRule();
    submits = vi.fn((e: Event) => e.preventDefault());
  });
  afterEach(() => {
    uninstall();
    document.body.innerHTML = '';
  });

  function form(inputHtml: string, button = '<button type="submit">Go</button>') {
    document.body.innerHTML = `<form>${inputHtml}${button}</form>`;
    document.querySelector('form')!.addEventListener('submit', submits);
    return document.querySelector('input, textarea')!;
  }

  it.each([
    ['a search field submits once per key trio', '<input type="search">', {}, undefined, 1, true],
    ['numpad Enter counts as Enter', '<input type="text">', { key: 'Unidentified', code: 'NumpadEnter', keyCode: 0 }, undefined, 1, true],
    ['a held key does not submit again', '<input type="text">', { repeat: true }, undefined, 0, true],
    ['nothing while composing', '<input type="text">', { isComposing: true }, undefined, 0, false],
    ['nothing for key code 229', '<input type="text">', { keyCode: 229 }, undefined, 0, false],
    ['nothing when the first submit button is disabled', '<input type="email">', {}, '<button type="submit" disabled>Go</button><button>Other</button>', 0, true],
    ['a checkbox is left alone', '<input type="checkbox">', {}, undefined, 0, false],
    ['a disabled field is left alone', '<input type="text" disabled>', {}, undefined, 0, false],
  ])('%s', (_name, html, init, button, expectedSubmits, cancelled) => {
    const input = form(html, button);
    const notCancelled = enterTrio(input, init as KeyboardEventInit);
    expect(submits).toHaveBeenCalledTimes(expectedSubmits);
    expect(notCancelled.every((v) => v === !cancelled)).toBe(true);
  });

  it('runs the form validation before submitting', () => {
    const input = form('<input type="text" required>');
    enterTrio(input);
    expect(submits).not.toHaveBeenCalled();
  });

  it('leaves Enter in a text area alone', () => {
    const area = form('<textarea></textarea>');
    expect(enterTrio(area)).toEqual([true, true, true]);
    expect(submits).not.toHaveBeenCalled();
  });
});
