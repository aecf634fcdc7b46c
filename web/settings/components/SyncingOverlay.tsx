import { Loader2 } from "lucide-react";

export const SyncingOverlay = () => (
  <div role="alert" aria-busy="true" className="fixed inset-0 z-[100] flex flex-col items-center justify-center gap-3 bg-background/80 backdrop-blur-sm">
    <Loader2 className="size-8 animate-spin text-primary" />
    <p className="font-medium">Syncing your data...</p>
    <p className="text-sm text-muted-foreground">Please don't close the app</p>
  </div>
);
