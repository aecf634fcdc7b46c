import { Navigate } from "react-router";
import { loadNavState } from "./navState";
import { screenPaths } from "./screenPaths";
import { StartingScreen } from "./StartingScreen";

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

/**
 * The redirect is a transition, during which the window keeps what it shows:
 * at start that is this loading view, until the screen has its first rows
 * (or the reason the database could not be opened).
 */
export const RestoreLastRoute = () => (
  <>
    <StartingScreen />
    <Navigate to={restorablePath() ?? "/recipes"} replace />
  </>
);
