/**
 * Sync codes: the owner's mnemonic as base64 in a link (and its QR code). The words are the
 * owner's whole secret, so nothing here logs or keeps them.
 */

/** Standard base64 to text; anything that is not base64 of UTF-8 gives "". */
export const decodeBase64Text = (text: string): string => {
  try {
    const binary = atob(text);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return "";
  }
};

const encodeBase64Text = (text: string): string =>
  btoa(String.fromCharCode(...new TextEncoder().encode(text)));

/**
 * Where sync links of the desktop window lead: the program's own address,
 * which a second start hands to the running window. A web page is never
 * named, since its page could read the words in the fragment.
 */
export const desktopSyncLinkBase = "morvel://sync";

/** A page served from a web address links to itself; the desktop window to the program. */
const syncLinkBase = (): string =>
  typeof location !== "undefined" && /^https?:$/.test(location.protocol) ? `${location.origin}/sync` : desktopSyncLinkBase;

export const syncLinkOf = (mnemonic: string, base = syncLinkBase()): string =>
  mnemonic ? `${base}#mnemonic=${encodeBase64Text(mnemonic)}` : "";

const enoughWords = (text: string) => text.split(" ").length >= 12;

/** Where a sync link may carry the words: the fragment, and the query (with its "?"). */
export interface SyncLinkParts {
  readonly search: string;
  readonly hash: string;
}

const fragmentMarker = "mnemonic=";
const syncParameters = ["sync", "mnemonic"] as const;

const fromFragment = (hash: string): string => {
  const at = hash.indexOf(fragmentMarker);
  if (at < 0) return "";
  const rest = hash.slice(at + fragmentMarker.length);
  const next = rest.indexOf(fragmentMarker);
  return decodeBase64Text(next < 0 ? rest : rest.slice(0, next));
};

/** A query value as written, and as the query rules decode it: links carry "+" of base64 either way. */
const fromQueryValue = (search: string, name: string): string => {
  const raw = search
    .replace(/^\?/, "")
    .split("&")
    .find((pair) => pair.startsWith(`${name}=`))
    ?.slice(name.length + 1);
  if (!raw) return "";
  return decodeBase64Text(raw) || decodeBase64Text(new URLSearchParams(search).get(name) ?? "");
};

const fromQuery = (search: string): string =>
  search === "" || search === "?" ? "" : fromQueryValue(search, "sync") || fromQueryValue(search, "mnemonic");

/** The text a sync link carries: after "mnemonic=" in its fragment, else its `sync` or `mnemonic` query value. */
const syncLinkText = (link: SyncLinkParts): string => fromFragment(link.hash) || fromQuery(link.search);

/** The words of a sync link in the page's location, or nothing when it holds none. */
export const syncLinkMnemonic = (location: SyncLinkParts): string | undefined => {
  const text = syncLinkText(location);
  return enoughWords(text) ? text : undefined;
};

const linkPartsOf = (text: string): SyncLinkParts => {
  const hashAt = text.indexOf("#");
  const beforeHash = hashAt < 0 ? text : text.slice(0, hashAt);
  const queryAt = beforeHash.indexOf("?");
  return { search: queryAt < 0 ? "" : beforeHash.slice(queryAt), hash: hashAt < 0 ? "" : text.slice(hashAt) };
};

/**
 * The mnemonic a scanned code carries: a sync link in either form, or the base64 alone. A link's
 * words go on uncounted, for the restore to judge.
 */
export const parseSyncCode = (scanned: string): string | undefined => {
  const linked = syncLinkText(linkPartsOf(scanned));
  if (linked) return linked;
  const words = decodeBase64Text(scanned);
  return enoughWords(words) ? words : undefined;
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
export const withoutSyncFragment = (hash: string): string => (hash.includes(fragmentMarker) ? "" : hash);
