export const relayUrlKey = "morvel-relay-url";
export const relayTokenKey = "morvel-relay-token";

// A build setting; where nothing answers there, the relay socket keeps retrying quietly.
export const defaultRelayUrl: string = import.meta.env?.VITE_MORVEL_RELAY_URL || "wss://relay.morvel.app";

export interface SettingsReader {
  getItem(key: string): string | null;
}

/** The relay address with the access token as its `token` query value. */
export const computeRelayUrl = (settings: SettingsReader | undefined, fallback = defaultRelayUrl): string => {
  const read = (key: string): string => {
    try {
      return settings?.getItem(key) ?? "";
    } catch {
      return "";
    }
  };
  const address = read(relayUrlKey) || fallback;
  const token = read(relayTokenKey);
  if (token === "") return address;
  return `${address}?token=${encodeURIComponent(token)}`;
};

const localSettings = (): SettingsReader | undefined => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
};

/** Read once when the page loads; changed settings apply after a reload. */
export const relayUrl: string = computeRelayUrl(localSettings());
