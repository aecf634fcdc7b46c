import { ServerOff } from "lucide-react";
import { useEffect, useState } from "react";
import { relayUnreachableText } from "../settingsText";

/** The relay out of reach since `since` (the page's clock), said with the time since as it grows. */
export const RelayUnreachableLine = ({ since }: { readonly since: number }) => {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 15_000);
    return () => clearInterval(timer);
  }, [since]);
  return (
    <p role="status" className="flex items-center gap-2 rounded-lg border border-amber-500/50 px-3 py-2 text-sm">
      <ServerOff className="size-4 shrink-0" aria-hidden="true" />
      {relayUnreachableText(now - since)}
    </p>
  );
};
