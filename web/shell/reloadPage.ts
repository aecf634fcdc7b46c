/**
 * Loads the page anew at a route. The desktop window drops a script
 * navigation to any address but the page's own file, and a change of the
 * fragment alone is no reload there: the route goes into the fragment of the
 * current entry, then the page reloads. Browsers simply go to the route.
 */
import { isDesktopShell } from "./shellDetection";

export interface ReloadTarget {
  readonly location: Pick<Location, "pathname" | "replace" | "reload">;
  readonly history: Pick<History, "replaceState">;
  readonly desktop: boolean;
}

const currentTarget = (): ReloadTarget | undefined =>
  typeof document === "undefined" ? undefined : { location, history, desktop: isDesktopShell() };

/** `route` is a path with its query, as the router shows it ("/" restores the last route). */
export const reloadPage = (route = "/", target: ReloadTarget | undefined = currentTarget()): void => {
  if (!target) return;
  if (!route.startsWith("/")) throw new Error(`A route begins with "/": ${route}`);
  if (target.desktop) {
    target.history.replaceState(null, "", `${target.location.pathname}#${route}`);
    target.location.reload();
  } else {
    target.location.replace(route);
  }
};
