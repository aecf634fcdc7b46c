import { useSyncExternalStore } from "react";
import { appDatabase } from "../data";
import { ErrorFallback } from "../errors";
import { reloadPage } from "../shell";
import { LoadingScreen } from "../ui";
import { databaseFailure } from "./databaseFailure";

const subscribe = (listener: () => void) => appDatabase.subscribeError(listener);
const failure = () => databaseFailure(appDatabase.getError());

/**
 * What the window shows while the first screen waits for the store: the
 * loading screen, or, once the database could not be opened (another program
 * holding its file, say), why, with a way to try again.
 */
export function StartingScreen() {
  const message = useSyncExternalStore(subscribe, failure);
  if (message === null) return <LoadingScreen />;
  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-background p-4">
      <ErrorFallback level="page" title="Morvel could not open its database" description={message} onRetry={() => reloadPage()} />
    </div>
  );
}
