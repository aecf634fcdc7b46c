import { ImageDown, Trash2, Upload } from "lucide-react";
import { Suspense, useState } from "react";
import { toast } from "sonner";
import { appDatabase } from "../../data";
import { recompressLargeImages } from "../../pictures";
import { useScreenDialogs } from "../../screenDialogs";
import {
  AlertDialog, AlertDialogAction, AlertDialogCancel, AlertDialogContent, AlertDialogDescription, AlertDialogFooter,
  AlertDialogHeader, AlertDialogTitle, AlertDialogTrigger, Button,
} from "../../ui";
import { compressingText, recompressionToast } from "../settingsText";
import { SettingsCard } from "./SettingsCard";

export const ImportRecipesCard = () => {
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);
  const { ImportFromFile } = useScreenDialogs();
  return (
    <SettingsCard title="Import Recipes" icon={<Upload className="size-5" />} description="Import recipes from other apps or websites">
      <Button variant="outline" className="w-full" onClick={() => { setOpened(true); setOpen(true); }}>Import Recipes</Button>
      {opened && (
        <Suspense fallback={null}>
          <ImportFromFile open={open} onOpenChange={setOpen} />
        </Suspense>
      )}
    </SettingsCard>
  );
};

export const FixImageSyncCard = () => {
  const [progress, setProgress] = useState<string | null>(null);
  const optimize = async () => {
    setProgress("Scanning images...");
    try {
      const result = await recompressLargeImages((done, total) => setProgress(compressingText(done, total)));
      const { kind, text } = recompressionToast(result);
      if (kind === "info") toast.info(text);
      else toast.success(text);
    } catch {
      toast.error("Failed to recompress images.");
    } finally {
      setProgress(null);
    }
  };
  return (
    <SettingsCard title="Fix Image Sync" icon={<ImageDown className="size-5" />}
      description="Recompress oversized images so they sync between devices. Images over ~4MB can exceed the relay's message limit and fail to sync.">
      <Button variant="outline" className="w-full" disabled={progress !== null} onClick={() => void optimize()}>
        {progress ?? "Optimize Images for Sync"}
      </Button>
    </SettingsCard>
  );
};

export const DangerZoneCard = () => (
  <SettingsCard title="Danger Zone" icon={<Trash2 className="size-5" />} className="border-destructive/50" titleClassName="text-destructive"
    description="Actions that will remove access to your current data">
    <AlertDialog>
      <AlertDialogTrigger asChild>
        <Button variant="destructive" className="w-full"><Trash2 />Start Fresh</Button>
      </AlertDialogTrigger>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>Start with a new account?</AlertDialogTitle>
          <AlertDialogDescription>
            This will generate a new sync code and create a fresh account. You will lose access to your current recipes,
            meal plans, and grocery lists on this device. If you have your current sync code saved, you can restore access later.
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <AlertDialogAction variant="destructive" onClick={() => void appDatabase.resetAppOwner()}>Start Fresh</AlertDialogAction>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  </SettingsCard>
);
