export const relayUrlKey = "morvel-relay-url";
export const relayTokenKey = "morvel-relay-token";

/**
 * The relay used when the user set none: a build setting, empty unless a
 * build names a relay its makers run. Without any address sync is off.
 */
export const defaultRelayUrl: string = import.meta.env?.VITE_MORVEL_RELAY_URL || "";

interface SettingsReader {
  getItem(key: string): string | null;
}

/** The relay address with the access token as its `token` query value; "" when there is no address. */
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
  if (address === "" || token === "") return address;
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

/** No relay address: no socket is opened and nothing leaves the device. */
export const syncIsOff: boolean = relayUrl === "";

/** The store's transports: none without an address. */
export const relayTransports = (url: string): ReadonlyArray<{ readonly type: "WebSocket"; readonly url: string }> =>
  url === "" ? [] : [{ type: "WebSocket", url }];
