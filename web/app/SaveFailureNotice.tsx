import { useEffect, useRef, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { appDatabase, type AppDatabase } from "../data";
import { databaseFailure } from "./databaseFailure";

export const toastId = "writes-failing";
export const writesFailingTitle = "Morvel could not save your last change";
export const writesStoredTitle = "Your last change is saved";

/**
 * Writes that keep failing are sent again until they are stored; meanwhile the
 * cook is told, for as long as it lasts, and told again once they are stored.
 */
export function SaveFailureNotice({ db = appDatabase }: { readonly db?: Pick<AppDatabase, "subscribeWriteFailing" | "getWriteFailing"> }) {
  const failing = useSyncExternalStore(db.subscribeWriteFailing, db.getWriteFailing);
  const shown = useRef(false);
  useEffect(() => {
    if (failing) {
      shown.current = true;
      const reason = databaseFailure(failing);
      toast.error(writesFailingTitle, {
        id: toastId,
        duration: Infinity,
        description: reason ? `${reason.replace(/[.!?]?$/, ".")} Morvel keeps trying.` : "Morvel keeps trying.",
      });
      return;
    }
    if (!shown.current) return;
    shown.current = false;
    toast.success(writesStoredTitle, { id: toastId, duration: 4000, description: undefined });
  }, [failing]);
  return null;
}
