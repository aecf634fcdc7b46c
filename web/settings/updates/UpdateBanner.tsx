import { RefreshCw, X } from "lucide-react";
import { Button } from "../../ui";
import { useAppUpdater, type AppUpdater } from "./useAppUpdater";

/** Offers the program's next version at the bottom of the window; placed once, outside the router. */
export const UpdateBanner = ({ useUpdater = useAppUpdater }: { readonly useUpdater?: () => AppUpdater }) => {
  const updater = useUpdater();
  if (updater.status !== "available" && updater.status !== "downloading" && updater.status !== "ready") return null;
  return (
    <div role="status" data-slot="update-banner"
      className="animate-slide-up fixed inset-x-4 bottom-4 z-50 mx-auto flex max-w-md items-center gap-3 rounded-lg border bg-card p-3 text-card-foreground shadow-lg">
      <RefreshCw className="size-5 shrink-0 text-primary" />
      {updater.status === "available" && (
        <>
          <p className="flex-1 text-sm">Version {updater.version} is available</p>
          <Button size="sm" onClick={() => void updater.install()}>Update</Button>
          <Button variant="ghost" size="icon-sm" aria-label="Dismiss" onClick={updater.dismiss}><X /></Button>
        </>
      )}
      {updater.status === "downloading" && (
        <div className="flex-1 space-y-2">
          <p className="text-sm">Downloading update...</p>
          <div className="h-1.5 overflow-hidden rounded-full bg-secondary">
            <div className="h-full rounded-full bg-primary transition-[width] duration-300" style={{ width: `${updater.progress}%` }} />
          </div>
        </div>
      )}
      {updater.status === "ready" && <p className="flex-1 text-sm">Update ready — restarting...</p>}
    </div>
  );
};
