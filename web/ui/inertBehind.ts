import { useEffect, type RefObject } from "react";

// Announcements (the toaster's live region) stay heard while a full-screen view is open.
const staysLive = (element: Element) => element.matches('[aria-live], section[aria-label^="Notifications"]');

/**
 * Everything beside the element and beside each of its ancestors up to the
 * body: what a full-screen view covers. The element and its ancestors stay.
 */
export const elementsBehind = (element: Element): Element[] => {
  const behind: Element[] = [];
  for (let node: Element | null = element; node?.parentElement; node = node.parentElement) {
    for (const sibling of node.parentElement.children)
      if (sibling !== node && !staysLive(sibling) && sibling.tagName !== "SCRIPT") behind.push(sibling);
    if (node.parentElement === document.body) break;
  }
  return behind;
};

/** Makes what the element covers inert; the returned call gives it back as it was. */
const makeInertBehind = (element: Element): (() => void) => {
  const made = elementsBehind(element).filter((behind): behind is HTMLElement => behind instanceof HTMLElement && !behind.inert);
  for (const behind of made) behind.inert = true;
  return () => {
    for (const behind of made) behind.inert = false;
  };
};

/** While mounted, what the element covers can be neither reached nor read; it is given back as it was. */
export const useInertBehind = (ref: RefObject<HTMLElement | null>): void => {
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    return makeInertBehind(element);
  }, [ref]);
};

/** The same as a ref, for an element drawn only while its parent is open. */
export const inertBehindRef = (element: HTMLElement | null): (() => void) | undefined =>
  element ? makeInertBehind(element) : undefined;
