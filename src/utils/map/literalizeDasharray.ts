/** A dash array given as a plain list of numbers, written as a literal expression. */
export function literalizeDasharray(value: unknown): unknown {
  return Array.isArray(value) && typeof value[0] === 'number' ? ['literal', value] : value;
}
