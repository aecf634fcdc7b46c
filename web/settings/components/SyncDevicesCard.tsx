import { Camera, ChevronDown, CloudAlert, CloudOff, ChevronUp, Eye, EyeOff, Smartphone } from "lucide-react";
import { QRCodeSVG } from "qrcode.react";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { invalidMnemonicMessage, isValidMnemonic, parseSyncCode, restoreFromMnemonic, syncIsOff, syncLinkOf, useSyncStatus } from "../../data";
import { AutosizeTextarea, Button, Collapsible, CollapsibleContent, CollapsibleTrigger } from "../../ui";
import { ConfirmSyncDialog } from "./ConfirmSyncDialog";
import { CopyField } from "./CopyField";
import { QrScanDialog } from "./QrScanDialog";
import { RelayUnreachableLine } from "./RelayUnreachableLine";
import { SettingsCard } from "./SettingsCard";
import { SyncingOverlay } from "./SyncingOverlay";

const Part = ({ title, icon, children }: { readonly title: string; readonly icon: (open: boolean) => ReactNode; readonly children: ReactNode }) => {
  const [open, setOpen] = useState(false);
  return (
    <Collapsible open={open} onOpenChange={setOpen} className="rounded-lg border">
      <CollapsibleTrigger className="flex w-full items-center justify-between px-4 py-3 text-sm font-medium">
        {title}
        {icon(open)}
      </CollapsibleTrigger>
      <CollapsibleContent className="space-y-3 px-4 pb-4">{children}</CollapsibleContent>
    </Collapsible>
  );
};

const chevron = (open: boolean) => (open ? <ChevronUp className="size-4" /> : <ChevronDown className="size-4" />);

/** Pairing: this device's code to show, another device's code to scan or type. */
export const SyncDevicesCard = ({ mnemonic }: { readonly mnemonic: string }) => {
  const [typed, setTyped] = useState("");
  const [confirmTyped, setConfirmTyped] = useState(false);
  const [scanning, setScanning] = useState(false);
  const [pending, setPending] = useState<string | null>(null);
  const [restoring, setRestoring] = useState(false);
  const link = syncLinkOf(mnemonic);
  const { unconfirmedChanges, relayUnreachable } = useSyncStatus();

  const onScan = (text: string) => {
    const scanned = parseSyncCode(text);
    if (scanned) setPending(scanned);
    else toast.error("Invalid QR code. Please scan a valid Morvel sync code.");
  };
  // Typed or scanned, the words get the same overlay until the page reloads
  // (or the words are refused).
  const restore = async (words: string) => {
    setRestoring(true);
    try {
      await restoreFromMnemonic(words);
    } finally {
      setRestoring(false);
      setPending(null);
    }
  };

  return (
    <SettingsCard
      title="Sync Devices"
      icon={<Smartphone className="size-5" />}
      description="Scan this QR code on another device to sync your recipes, or scan a code from another device to sync here."
    >
      {syncIsOff && (
        <p role="status" className="flex items-center gap-2 rounded-lg border px-3 py-2 text-sm text-muted-foreground">
          <CloudOff className="size-4 shrink-0" aria-hidden="true" />
          Sync is off: set a relay address to sync between devices
        </p>
      )}
      {relayUnreachable && <RelayUnreachableLine since={relayUnreachable.since} />}
      {unconfirmedChanges && (
        <p role="status" className="flex items-center gap-2 rounded-lg border border-amber-500/50 px-3 py-2 text-sm">
          <CloudAlert className="size-4 shrink-0" aria-hidden="true" />
          changes not yet confirmed by the relay
        </p>
      )}
      <Button variant="outline" className="w-full" onClick={() => setScanning(true)}>
        <Camera />
        Scan QR Code from Another Device
      </Button>
      <Part title="Show My Sync Code" icon={(open) => (open ? <EyeOff className="size-4" /> : <Eye className="size-4" />)}>
        {mnemonic && (
          <>
            <div className="mx-auto w-fit rounded-lg bg-white p-4" data-slot="sync-qr">
              <QRCodeSVG value={link} size={200} level="M" marginSize={0} fgColor="#000000" bgColor="#FFFFFF" />
            </div>
            <p className="text-sm font-medium">Sync Link</p>
            <CopyField value={link} label="Sync link" />
            <p className="text-xs text-muted-foreground">Share this link or QR code to sync another device.</p>
          </>
        )}
      </Part>
      <Part title="Show Mnemonic" icon={chevron}>
        <CopyField value={mnemonic} label="Mnemonic" wrapped />
        <p className="text-xs text-muted-foreground">Keep this phrase secret. Anyone with it can access your data.</p>
      </Part>
      <Part title="Enter Mnemonic Manually" icon={chevron}>
        <AutosizeTextarea className="font-mono" minRows={2} placeholder="Enter mnemonic phrase..." aria-label="Mnemonic phrase" value={typed}
          onChange={(event) => setTyped(event.target.value)} />
        {/* Words that are no mnemonic are refused before any warning about replacing data. */}
        <Button className="w-full" disabled={!typed.trim()}
          onClick={() => (isValidMnemonic(typed.trim()) ? setConfirmTyped(true) : void toast.error(invalidMnemonicMessage))}>
          Sync with this Mnemonic
        </Button>
      </Part>
      <ConfirmSyncDialog open={confirmTyped} onOpenChange={setConfirmTyped}
        onConfirm={() => void restore(typed.trim())} />
      <ConfirmSyncDialog open={pending !== null && !restoring} onOpenChange={(open) => !open && setPending(null)}
        onConfirm={() => pending && void restore(pending)} />
      <QrScanDialog open={scanning} onOpenChange={setScanning} onScan={onScan} />
      {restoring && <SyncingOverlay />}
    </SettingsCard>
  );
};
