/**
 * Whether the key is Tab (with or without Shift). The desktop window's web view names
 * the key of Shift+Tab "Unidentified" (the display sends it as ISO_Left_Tab); its code
 * still says Tab.
 */
export const isTabKey = (event: { readonly key: string; readonly code: string }) =>
  event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");

const tabbableSelector = [
  "a[href]", "button:not([disabled])", "input:not([disabled]):not([type=hidden])", "select:not([disabled])",
  "textarea:not([disabled])", "[tabindex]", '[contenteditable="true"]',
].join(",");

const isTabStop = (element: HTMLElement) =>
  element.tabIndex >= 0 && !element.closest("[inert]") && element.getClientRects().length > 0;

/**
 * The control Tab goes to after `from`: the next stop in document order within the
 * dialog holding it (whose focus trap goes round), else within the page; nothing
 * when `from` is the only one.
 */
export const nextTabStop = (from: Element): HTMLElement | undefined => {
  const scope = from.closest('[role="dialog"], [role="alertdialog"]') ?? document.body;
  const stops = [...scope.querySelectorAll<HTMLElement>(tabbableSelector)].filter(isTabStop);
  const after = stops.find((stop) => from.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING && !from.contains(stop));
  const next = after ?? (scope === document.body ? undefined : stops[0]);
  return next === from ? undefined : next;
};
