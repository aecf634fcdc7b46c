import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { AutosizeTextarea, Button, Input } from "../../ui";

/**
 * A read-only text with a copy button that shows a check mark for 2 s after copying;
 * `wrapped` shows all of a long text over several lines instead of one cut line.
 */
export const CopyField = ({ value, label, wrapped = false }: { readonly value: string; readonly label: string; readonly wrapped?: boolean }) => {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const done = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(done);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(value);
      setCopied(true);
      toast.success("Copied to clipboard");
    } catch {
      toast.error("Failed to copy");
    }
  };
  return (
    <div className="flex gap-2">
      {wrapped ? (
        <AutosizeTextarea readOnly aria-label={label} value={value} className="font-mono text-xs" onClick={(event) => event.currentTarget.select()} />
      ) : (
        <Input readOnly aria-label={label} value={value} className="font-mono text-xs" onClick={(event) => event.currentTarget.select()} />
      )}
      <Button variant="outline" size="icon" aria-label={`Copy ${label.toLowerCase()}`} onClick={() => void copy()}>
        {copied ? <Check /> : <Copy />}
      </Button>
    </div>
  );
};
