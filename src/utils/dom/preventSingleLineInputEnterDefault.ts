const NON_TEXT_INPUT_TYPES = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

/** An enabled input that takes a single line of text. */
export function isSingleLineTextInput(target: EventTarget | null): target is HTMLInputElement {
  return target instanceof HTMLInputElement && !target.disabled && !NON_TEXT_INPUT_TYPES.has(target.type.toLowerCase());
}

function isEnter(event: KeyboardEvent): boolean {
  return event.key === 'Enter' || event.code === 'Enter' || event.code === 'NumpadEnter' || event.keyCode === 13;
}

function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}

function submitForm(input: HTMLInputElement): void {
  const form = input.form;
  if (!form) return;
  const firstSubmit = form.querySelector<HTMLButtonElement | HTMLInputElement>('button[type="submit"], button:not([type]), input[type="submit"], input[type="image"]');
  if (firstSubmit?.disabled) return;
  form.requestSubmit();
}

/**
 * Makes Enter in a single-line field submit its form exactly once (through the
 * form's own submission, validation included) instead of once per key event,
 * and never while an input method is composing. Returns the uninstaller.
 */
export function installSingleLineEnterRule(root: Document = document): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || isComposing(event) || !isEnter(event)) return;
    const target = event.target;
    if (!isSingleLineTextInput(target)) return;
    event.preventDefault();
    if (event.type === 'keydown' && !event.repeat) submitForm(target);
  };
  const onBeforeInput = (event: Event) => {
    const input = event as InputEvent;
    if (input.defaultPrevented || input.isComposing) return;
    if ((input.inputType === 'insertLineBreak' || input.inputType === 'insertParagraph') && isSingleLineTextInput(input.target)) input.preventDefault();
  };
  const types = ['keydown', 'keypress', 'keyup'] as const;
  types.forEach((type) => root.addEventListener(type, onKey, true));
  root.addEventListener('beforeinput', onBeforeInput, true);
  return () => {
    types.forEach((type) => root.removeEventListener(type, onKey, true));
    root.removeEventListener('beforeinput', onBeforeInput, true);
  };
}
