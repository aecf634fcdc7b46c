import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { appDatabase, type AppDatabase } from "../data";
import { isQuitUnderWay, subscribeQuitUnderWay } from "./quitUnderWay";
import { toastId, writesStoredTitle } from "./SaveFailureNotice";

/** A write stored within this long needs no word; one that waits longer is said to be on its way. */
export const savingShownAfterMs = 3000;
export const savingTitle = "Saving your last change\u2026";

type Store = Pick<AppDatabase, "subscribeUnstoredSince" | "getUnstoredSince" | "subscribeWriteFailing" | "getWriteFailing">;

/**
 * While a write has waited for the database more than a few seconds (a busy
 * machine, a store that stopped answering), the page says it is still saving,
 * until the write is stored. One that fails is told by the failure notice, in
 * the same place; while the desktop program quits, and after for the write it
 * was saving then, its window says it.
 */
export function SavingNotice({ db = appDatabase }: { readonly db?: Store }) {
  const since = useSyncExternalStore(db.subscribeUnstoredSince, db.getUnstoredSince);
  const failing = useSyncExternalStore(db.subscribeWriteFailing, db.getWriteFailing) !== null;
  const quitting = useSyncExternalStore(subscribeQuitUnderWay, isQuitUnderWay);
  const [late, setLate] = useState<number | null>(null);
  useEffect(() => {
    if (since === null) return;
    const timer = setTimeout(() => setLate(since), Math.max(0, since + savingShownAfterMs - Date.now()));
    return () => clearTimeout(timer);
  }, [since]);

  // A write the window was saving when the cook kept it open is the window's to tell of.
  const [windowTells, setWindowTells] = useState<number | null>(null);
  useEffect(() => {
    if (quitting) setWindowTells(since);
  }, [quitting, since]);
  const waitedLong = since !== null && late === since && windowTells !== since;
  const said = useRef(false);
  useEffect(() => {
    if (waitedLong && !failing && !quitting) {
      said.current = true;
      toast.loading(savingTitle, { id: toastId, duration: Infinity, description: undefined });
      return;
    }
    // The failure notice says it from here, and says when it is stored.
    if (failing) said.current = false;
    if (!said.current) return;
    if (since === null) {
      said.current = false;
      toast.success(writesStoredTitle, { id: toastId, duration: 4000, description: undefined });
    } else if (quitting) {
      toast.dismiss(toastId);
    }
  }, [waitedLong, failing, quitting, since]);
  return null;
}
