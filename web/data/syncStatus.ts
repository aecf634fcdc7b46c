import { useSyncExternalStore } from "react";
import { appDatabase } from "./appDatabase";

/** What the sync engine says of the relay, for the settings screen. */
export const useSyncStatus = () =>
  useSyncExternalStore(appDatabase.subscribeSyncStatus, appDatabase.getSyncStatus, appDatabase.getSyncStatus);
