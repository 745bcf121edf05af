/**
 * One value placed in a URL path, percent-encoded so that "/", "?", "#" or
 * ".." in an identifier can never change which resource is addressed.
 */
export function pathSegment(value: string | number): string {
  const text = String(value);
  if (text === '' || text === '.' || text === '..') {
    throw new Error(`invalid path identifier: ${JSON.stringify(text)}`);
  }
  return encodeURIComponent(text);
}
