/** Sent on the window when the current tab is chosen again; the recipes screen scrolls back up. */
export const scrollToTopEvent = "scroll-to-top";

export const sendScrollToTop = (): void => void window.dispatchEvent(new Event(scrollToTopEvent));
