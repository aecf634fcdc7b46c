/**
 * Where the page runs. The desktop shell puts its bridge on the window
 * before the page's first script, so these answers never change.
 */
type Host = object | undefined;

const currentWindow = (): Host => (typeof window === "undefined" ? undefined : window);

export const isDesktopShell = (host: Host = currentWindow()): boolean => host !== undefined && "__MORVEL__" in host;
