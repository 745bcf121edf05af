export const PORTAL_ROOT_ID = 'ts-portal-root';

/** The one element all sheets are drawn into, created on first use. */
export function getPortalRoot(): HTMLElement {
  const existing = document.getElementById(PORTAL_ROOT_ID);
  if (existing) return existing;
  const element = document.createElement('div');
  element.id = PORTAL_ROOT_ID;
  (document.getElementById('root') ?? document.body).appendChild(element);
  return element;
}
