/** Cancels the browser's own context menu everywhere on the page. Returns the uninstaller. */
export function blockContextMenu(root: Document = document): () => void {
  const cancel = (event: Event) => event.preventDefault();
  root.addEventListener('contextmenu', cancel, true);
  return () => root.removeEventListener('contextmenu', cancel, true);
}
