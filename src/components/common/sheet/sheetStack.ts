/** The open sheets, bottom to top, and how opening and closing change them. */

export interface SheetStackEntry {
  id: string;
  parentId: string | null;
}

export type SheetStack = readonly SheetStackEntry[];
export type SheetMode = 'sibling' | 'child';

/** A new stack and the ids whose owners must learn that their sheet closed. */
export interface SheetStackChange {
  stack: SheetStack;
  closed: string[];
}

const unchanged = (stack: SheetStack): SheetStackChange => ({ stack, closed: [] });

export function openSheet(stack: SheetStack, id: string, mode: SheetMode = 'sibling', parentId?: string | null): SheetStackChange {
  if (stack.some((entry) => entry.id === id)) return unchanged(stack);
  if (mode === 'sibling') {
    return { stack: [{ id, parentId: null }], closed: stack.map((entry) => entry.id) };
  }
  const parent = parentId ?? stack[stack.length - 1]?.id ?? null;
  if (parent === null) return { stack: [{ id, parentId: null }], closed: stack.map((entry) => entry.id) };
  return { stack: [...stack, { id, parentId: parent }], closed: [] };
}

/** Closes the sheet and every sheet above it. */
export function closeSheet(stack: SheetStack, id: string): SheetStackChange {
  const index = stack.findIndex((entry) => entry.id === id);
  if (index < 0) return unchanged(stack);
  return { stack: stack.slice(0, index), closed: stack.slice(index).map((entry) => entry.id).reverse() };
}

export function closeTopSheet(stack: SheetStack): SheetStackChange {
  const top = stack[stack.length - 1];
  return top ? { stack: stack.slice(0, -1), closed: [top.id] } : unchanged(stack);
}

export function closeAllSheets(stack: SheetStack): SheetStackChange {
  return { stack: [], closed: stack.map((entry) => entry.id).reverse() };
}

export function sheetDepth(stack: SheetStack, id: string): number {
  return stack.findIndex((entry) => entry.id === id);
}

export function topSheetId(stack: SheetStack): string | null {
  return stack[stack.length - 1]?.id ?? null;
}
