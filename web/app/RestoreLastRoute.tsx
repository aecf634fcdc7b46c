import { Navigate } from "react-router";
import { loadNavState } from "./navState";
import { screenPaths } from "./screenPaths";

/**
 * Only a screen's own path is restored: a saved path that no route takes
 * would lead back here and bounce between the two.
 */
const restorablePath = (): string | undefined => {
  const saved = loadNavState();
  if (saved === undefined) return undefined;
  const pathname = new URL(saved, "http://morvel.invalid").pathname;
  return screenPaths.includes(pathname) ? saved : undefined;
};

export const RestoreLastRoute = () => <Navigate to={restorablePath() ?? "/recipes"} replace />;
