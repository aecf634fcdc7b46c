import { useLayoutEffect, useState, type RefObject } from "react";

const scrolls = (element: HTMLElement) => /(auto|scroll)/.test(getComputedStyle(element).overflowY);

/** The nearest ancestor that scrolls vertically: the layout's content area. */
export const useScrollParent = (ref: RefObject<HTMLElement | null>): HTMLElement | null => {
  const [parent, setParent] = useState<HTMLElement | null>(null);
  useLayoutEffect(() => {
    let at = ref.current?.parentElement ?? null;
    while (at && !scrolls(at)) at = at.parentElement;
    setParent(at ?? document.scrollingElement as HTMLElement | null);
  }, [ref]);
  return parent;
};
