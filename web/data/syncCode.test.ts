import { generateMnemonic } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { describe, expect, it } from "vitest";
import {
  desktopSyncLinkBase, parseSyncCode, syncLinkMnemonic, syncLinkOf, withoutSyncFragment, withoutSyncSecret,
} from "./syncCode";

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
    ["the page address's sync query value", `https://x/sync?sync=${encodeURIComponent(base64(words))}`, words],
    ["a mnemonic query value after others", `https://x/sync?from=qr&mnemonic=${base64(words)}`, words],
  ])("%s", (_, scanned, expected) => {
    expect(parseSyncCode(scanned)).toBe(expected);
  });
});

const counted = (count: number) => Array.from({ length: count }, (_, i) => `word${i}`).join(" ");
const twentyFour = counted(24);
const twelve = counted(12);
// Base64 whose text holds "+", which a query's rules would read as a space.
const withPlus = "a".repeat(11) + " ~~~ ".repeat(12);

describe("a sync link in the page's location", () => {
  it.each<[string, { search: string; hash: string }, string | undefined]>([
    ["24 words in the fragment", { search: "", hash: `#mnemonic=${base64(twentyFour)}` }, twentyFour],
    ["12 words are enough", { search: "", hash: `#mnemonic=${base64(twelve)}` }, twelve],
    ["11 words are ignored", { search: "", hash: `#mnemonic=${base64(counted(11))}` }, undefined],
    ["percent-encoded base64 is ignored", { search: "", hash: `#mnemonic=${encodeURIComponent(base64(twentyFour))}` }, undefined],
    ["not base64", { search: "", hash: "#mnemonic=!!!" }, undefined],
    ["up to a second marker", { search: "", hash: `#mnemonic=${base64(twentyFour)}mnemonic=${base64(twelve)}` }, twentyFour],
    ["the fragment before the query", { search: `?sync=${encodeURIComponent(base64(twelve))}`, hash: `#mnemonic=${base64(twentyFour)}` }, twentyFour],
    ["the sync query value", { search: `?sync=${encodeURIComponent(base64(twentyFour))}`, hash: "" }, twentyFour],
    ["a query value written as a scanned code carries it", { search: `?mnemonic=${base64(withPlus)}`, hash: "" }, withPlus],
    ["sync is read before mnemonic", { search: `?mnemonic=${encodeURIComponent(base64(twelve))}&sync=${encodeURIComponent(base64(twentyFour))}`, hash: "" }, twentyFour],
    ["an empty sync falls back to mnemonic", { search: `?sync=&mnemonic=${encodeURIComponent(base64(twelve))}`, hash: "" }, twelve],
    ["an unreadable fragment falls back to the query", { search: `?mnemonic=${encodeURIComponent(base64(twelve))}`, hash: "#mnemonic=%%" }, twelve],
    ["nothing", { search: "?category=abc", hash: "#top" }, undefined],
  ])("%s", (_, location, expected) => expect(syncLinkMnemonic(location)).toBe(expected));

  it.each([
    ["?sync=abc", ""],
    ["?mnemonic=abc&category=x", "?category=x"],
    ["?recipeId=r&sync=a&mnemonic=b", "?recipeId=r"],
    ["?category=x", "?category=x"],
    ["", ""],
  ])("query %j without the words is %j", (search, expected) => expect(withoutSyncSecret(search)).toBe(expected));

  it.each([
    ["#mnemonic=abc", ""],
    ["#top", "#top"],
  ])("fragment %j without the words is %j", (hash, expected) => expect(withoutSyncFragment(hash)).toBe(expected));
});
