import { Server } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { defaultRelayUrl, relayTokenKey, relayUrlKey } from "../../data";
import { reloadPage } from "../../shell";
import { Button, Input, Label } from "../../ui";
import { SettingsCard } from "./SettingsCard";

const stored = (key: string) => {
  try {
    return localStorage.getItem(key) ?? "";
  } catch {
    return "";
  }
};

const store = (key: string, value: string) => {
  if (value) localStorage.setItem(key, value);
  else localStorage.removeItem(key);
};

/** The relay is read once per page start, so saving reloads the page. */
export const RelayServerCard = () => {
  const [url, setUrl] = useState(() => stored(relayUrlKey));
  const [token, setToken] = useState(() => stored(relayTokenKey));
  const save = () => {
    try {
      store(relayUrlKey, url.trim());
      store(relayTokenKey, token.trim());
    } catch {
      // Storage unavailable: the next start keeps the old relay.
    }
    toast.success("Relay settings saved. Reloading...");
    setTimeout(() => reloadPage(), 500);
  };
  return (
    <SettingsCard title="Relay Server" icon={<Server className="size-5" />}
      description={
        defaultRelayUrl
          ? "Configure which sync relay to connect to. Leave blank to use the default."
          : "Configure which sync relay to connect to. Sync stays off while it is blank."
      }>
      <div className="space-y-2">
        <Label htmlFor="relay-url">Relay URL</Label>
        <Input id="relay-url" className="font-mono text-xs" placeholder="wss://relay.example.com" value={url}
          onChange={(event) => setUrl(event.target.value)} />
      </div>
      <div className="space-y-2">
        <Label htmlFor="relay-token">Token</Label>
        <Input id="relay-token" type="password" placeholder="Optional auth token" value={token}
          onChange={(event) => setToken(event.target.value)} />
      </div>
      <Button variant="outline" className="w-full" onClick={save}>Save & Reconnect</Button>
    </SettingsCard>
  );
};
