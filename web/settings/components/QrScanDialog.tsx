import { Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../../ui";
import type { CameraScanner } from "../scanner/cameraScanner";
import { noCodeYetText, noPictureText, scannerErrorText } from "../settingsText";

interface QrScanDialogProps {
  readonly open: boolean;
  readonly onOpenChange: (open: boolean) => void;
  readonly onScan: (text: string) => void;
}

const readerId = "qr-reader";
// A granted camera gives its first picture within a second or two, even on a
// slow machine; past these the cook is told rather than left looking at a
// view that does nothing.
const noPictureMs = 10_000;
const noCodeYetMs = 15_000;

/** The camera, and its decoder loaded only now, read the first QR code shown to it. */
export const QrScanDialog = ({ open, onOpenChange, onScan }: QrScanDialogProps) => {
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [hint, setHint] = useState<string | null>(null);
  const scanner = useRef<CameraScanner | null>(null);
  const done = useRef(false);
  // The camera starts once per opening, whatever the parent redraws meanwhile.
  const callbacks = useRef({ onScan, onOpenChange });
  callbacks.current = { onScan, onOpenChange };

  useEffect(() => {
    if (!open) return;
    done.current = false;
    setError(null);
    setHint(null);
    setStarting(true);
    const closed = new AbortController();
    let watch: ReturnType<typeof setTimeout> | undefined;
    const fail = (text: string) => {
      clearTimeout(watch);
      setHint(null);
      setError(text);
      void scanner.current?.stop();
    };
    const start = setTimeout(async () => {
      const element = document.getElementById(readerId);
      if (!element) {
        setError("Scanner element not found");
        setStarting(false);
        return;
      }
      let framesSeen = 0;
      try {
        const { startCameraScanner } = await import("../scanner/cameraScanner");
        if (closed.signal.aborted) return;
        scanner.current = await startCameraScanner(element, {
          facingMode: "environment",
          fps: 10,
          scanBox: (width, height) => Math.floor(0.7 * Math.min(width, height)),
          onDecoded: (text) => {
            if (done.current) return;
            done.current = true;
            callbacks.current.onScan(text);
            callbacks.current.onOpenChange(false);
          },
          onFrame: () => {
            if (framesSeen++ > 0) return;
            clearTimeout(watch);
            watch = setTimeout(() => setHint(noCodeYetText), noCodeYetMs);
          },
          signal: closed.signal,
        });
        if (framesSeen === 0) watch = setTimeout(() => framesSeen === 0 && fail(noPictureText), noPictureMs);
      } catch (failure) {
        if (!closed.signal.aborted) fail(scannerErrorText(failure instanceof Error ? failure.message : String(failure ?? "")));
      } finally {
        if (!closed.signal.aborted) setStarting(false);
      }
    }, 150);
    return () => {
      closed.abort();
      clearTimeout(start);
      clearTimeout(watch);
      const running = scanner.current;
      scanner.current = null;
      if (running?.isScanning) void running.stop().catch(() => {});
      setStarting(false);
      setError(null);
      setHint(null);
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
        {hint && (
          <p role="status" className="text-sm text-muted-foreground">
            {hint}
          </p>
        )}
        <Button variant="outline" className="w-full" onClick={() => onOpenChange(false)}>Cancel</Button>
      </DialogContent>
    </Dialog>
  );
};
