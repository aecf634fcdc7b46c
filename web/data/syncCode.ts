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

/** The mnemonic a scanned code carries: a sync link, its query form, or the base64 alone. */
export const parseSyncCode = (scanned: string): string | undefined => {
  const fragmentAt = scanned.indexOf("#mnemonic=");
  if (fragmentAt >= 0) {
    const rest = scanned.slice(fragmentAt + "#mnemonic=".length);
    const next = rest.indexOf("#mnemonic=");
    return decodeBase64Text(next < 0 ? rest : rest.slice(0, next)) || undefined;
  }
  const queryAt = scanned.indexOf("?mnemonic=");
  if (queryAt >= 0) {
    const value = scanned.slice(queryAt + "?mnemonic=".length).split("&")[0]!;
    return value ? decodeBase64Text(value) || undefined : undefined;
  }
  const words = decodeBase64Text(scanned);
  return enoughWords(words) ? words : undefined;
};
