import { useRef, type FocusEvent } from "react";

interface AutoFocusHandlers {
  readonly onOpenAutoFocus?: ((event: Event) => void) | undefined;
  readonly onCloseAutoFocus?: ((event: Event) => void) | undefined;
}

/**
 * Gives the focus back, when a dialog closes, to what held it when the dialog
 * opened: the primitives give it back only to a trigger of their own, and most
 * dialogs here are opened by a card or a button that is none. The caller's own
 * handlers run first and may decide otherwise.
 */
export const useFocusReturn = ({ onOpenAutoFocus, onCloseAutoFocus }: AutoFocusHandlers) => {
  const opener = useRef<Element | null>(null);
  return {
    onOpenAutoFocus: (event: Event) => {
      opener.current = document.activeElement;
      onOpenAutoFocus?.(event);
    },
    // A field that focuses itself as the dialog is drawn takes the focus before the
    // dialog looks, which then takes it as its own and never reports the opener: the
    // opener is where that first focus came from.
    onFocusCapture: (event: FocusEvent<HTMLElement>) => {
      const from = event.relatedTarget;
      if (opener.current === null && from instanceof Element && !event.currentTarget.contains(from)) opener.current = from;
    },
    onCloseAutoFocus: (event: Event) => {
      onCloseAutoFocus?.(event);
      const element = opener.current;
      opener.current = null;
      if (event.defaultPrevented || !(element instanceof HTMLElement) || element === document.body || !element.isConnected) return;
      event.preventDefault();
      element.focus({ preventScroll: true });
    },
  };
};
