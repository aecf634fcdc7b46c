import { useEffect, useState } from "react";
import { appDatabase } from "../data";
import { CategoryManager } from "./components/CategoryManager";
import { DangerZoneCard, FixImageSyncCard, ImportRecipesCard } from "./components/MaintenanceCards";
import { PreferencesCard } from "./components/PreferencesCard";
import { RelayServerCard } from "./components/RelayServerCard";
import { SyncDevicesCard } from "./components/SyncDevicesCard";

/** The owner's words are read once; they change only with a restore or a fresh start, which reload. */
const useAppMnemonic = () => {
  const [mnemonic, setMnemonic] = useState("");
  useEffect(() => {
    let current = true;
    void appDatabase.appOwner.then((owner) => current && setMnemonic(owner.mnemonic ?? ""));
    return () => {
      current = false;
    };
  }, []);
  return mnemonic;
};

export default function SettingsPage() {
  const mnemonic = useAppMnemonic();
  return (
    <div data-slot="settings-page" className="mx-auto max-w-2xl space-y-6 px-4 pt-[calc(var(--safe-top)+0.75rem)] pb-4">
      <header>
        <h1 className="text-2xl font-bold">Settings</h1>
        <p className="text-sm text-muted-foreground">Manage your sync settings and data</p>
      </header>
      <SyncDevicesCard mnemonic={mnemonic} />
      <RelayServerCard />
      <PreferencesCard />
      <CategoryManager />
      <ImportRecipesCard />
      <FixImageSyncCard />
      <DangerZoneCard />
    </div>
  );
}
