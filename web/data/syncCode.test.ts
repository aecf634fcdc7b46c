import { generateMnemonic } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { describe, expect, it } from "vitest";
import { desktopSyncLinkBase, parseSyncCode, syncLinkOf } from "./syncCode";

const words = generateMnemonic(wordlist, 256);
const base64 = (text: string) => btoa(text);

describe("sync codes", () => {
  it.each([
    ["a page on a web address", "https://example.org/sync", /^https:\/\/example\.org\/sync#mnemonic=[A-Za-z0-9+/]+=*$/],
    ["the desktop window", desktopSyncLinkBase, /^morvel:\/\/sync#mnemonic=[A-Za-z0-9+/]+=*$/],
  ])("reads back the words of a sync link made in %s", (_, base, form) => {
    const link = syncLinkOf(words, base);
    expect(link).toMatch(form);
    expect(parseSyncCode(link)).toBe(words);
    expect(syncLinkOf("")).toBe("");
  });

  it.each([
    ["the query form with more values", `https://x/sync?mnemonic=${base64(words)}&from=qr`, words],
    ["the base64 alone", base64(words), words],
    ["the words themselves", words, undefined],
    ["base64 of 11 words", base64(words.split(" ").slice(0, 11).join(" ")), undefined],
    ["11 words behind the fragment marker, left to the restore to refuse",
      `#mnemonic=${base64(words.split(" ").slice(0, 11).join(" "))}`, words.split(" ").slice(0, 11).join(" ")],
    ["an empty query value", "https://x/?mnemonic=&a=1", undefined],
    ["a fragment that is not base64", "#mnemonic=%%%", undefined],
  ])("%s", (_, scanned, expected) => {
    expect(parseSyncCode(scanned)).toBe(expected);
  });
});
