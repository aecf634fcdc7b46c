import { Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../ui";
import { scannerErrorText } from "../settingsText";

interface QrScanDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly onScan: (text: string) => void;
}

const readerId = "qr-reader";

interface Scanner {
  readonly isScanning: boolean;
  stop(): Promise<void>;
}

/** The camera, and its decoder loaded only now, read the first QR code shown to it. */
export const QrScanDialog = ({ open, onOpenChange, onScan }: QrScanDialogProps) => {
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const scanner = useRef<Scanner | null>(null);
  const done = useRef(false);
  // The camera starts once per opening, whatever the parent redraws meanwhile.
  const callbacks = useRef({ onScan, onOpenChange });
  callbacks.current = { onScan, onOpenChange };

  useEffect(() => {
    if (!open) return;
    done.current = false;
    setError(null);
    setStarting(true);
    let cancelled = false;
    const start = setTimeout(async () => {
      if (!document.getElementById(readerId)) {
        setError("Scanner element not found");
        setStarting(false);
        return;
      }
      try {
        const { Html5Qrcode } = await import("html5-qrcode");
        if (cancelled) return;
        const camera = new Html5Qrcode(readerId);
        scanner.current = camera;
        await camera.start(
          { facingMode: "environment" },
          {
            fps: 10,
            qrbox: (width: number, height: number) => {
              const side = Math.floor(0.7 * Math.min(width, height));
              return { width: side, height: side };
            },
          },
          (text: string) => {
            if (done.current) return;
            done.current = true;
            callbacks.current.onScan(text);
            callbacks.current.onOpenChange(false);
          },
          () => {},
        );
      } catch (failure) {
        if (!cancelled) setError(scannerErrorText(failure instanceof Error ? failure.message : String(failure ?? "")));
      } finally {
        if (!cancelled) setStarting(false);
      }
    }, 150);
    return () => {
      cancelled = true;
      clearTimeout(start);
      const running = scanner.current;
      scanner.current = null;
      if (running?.isScanning) void running.stop().catch(() => {});
      setStarting(false);
      setError(null);
    };
  }, [open]);

  const tryAgain = () => {
    setError(null);
    onOpenChange(false);
    setTimeout(() => onOpenChange(true), 100);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent showCloseButton={false} className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Scan QR Code</DialogTitle>
          <DialogDescription>Point your camera at a Morvel sync QR code to sync your data.</DialogDescription>
        </DialogHeader>
        <div className="relative aspect-square w-full overflow-hidden rounded-lg bg-muted">
          <div id={readerId} className="size-full" />
          {starting && (
            <div className="absolute inset-0 flex flex-col items-center justify-center gap-2 text-sm text-muted-foreground">
              <Loader2 className="size-6 animate-spin" />
              Starting camera...
            </div>
          )}
          {error && (
            <div className="absolute inset-0 flex flex-col items-center justify-center gap-3 p-6 text-center">
              <p className="text-sm text-destructive">{error}</p>
              <Button variant="outline" size="sm" onClick={tryAgain}>Try Again</Button>
            </div>
          )}
        </div>
        <Button variant="outline" className="w-full" onClick={() => onOpenChange(false)}>Cancel</Button>
      </DialogContent>
    </Dialog>
  );
};
