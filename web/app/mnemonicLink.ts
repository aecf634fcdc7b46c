/**
 * Sync links carry the owner's mnemonic, base64-encoded, after "mnemonic="
 * in the fragment, or as the `sync` or `mnemonic` query value.
 */
import { decodeBase64Text } from "../data";

interface LocationParts {
  readonly search: string;
  readonly hash: string;
}

const mnemonicMarker = "mnemonic=";
const syncParameters = ["sync", "mnemonic"] as const;


const fromFragment = (hash: string): string => {
  const at = hash.indexOf(mnemonicMarker);
  if (at < 0) return "";
  const rest = hash.slice(at + mnemonicMarker.length);
  const next = rest.indexOf(mnemonicMarker);
  return decodeBase64Text(next < 0 ? rest : rest.slice(0, next));
};

const fromQuery = (search: string): string => {
  if (search === "" || search === "?") return "";
  const query = new URLSearchParams(search);
  const value = query.get("sync") || query.get("mnemonic");
  return value ? decodeBase64Text(value) : "";
};

/** The words of a sync link in the location, or nothing when it holds none. */
export const syncLinkMnemonic = (location: LocationParts): string | undefined => {
  const text = fromFragment(location.hash) || fromQuery(location.search);
  return text.split(" ").length >= 12 ? text : undefined;
};

/** The query without a sync link's words, so they are never kept anywhere. */
export const withoutSyncSecret = (search: string): string => {
  if (!syncParameters.some((name) => search.includes(name))) return search;
  const query = new URLSearchParams(search);
  for (const name of syncParameters) query.delete(name);
  const rest = query.toString();
  return rest ? `?${rest}` : "";
};

/** The fragment without a sync link's words. */
export const withoutSyncFragment = (hash: string): string => {
  const at = hash.indexOf(mnemonicMarker);
  return at < 0 ? hash : "";
};
