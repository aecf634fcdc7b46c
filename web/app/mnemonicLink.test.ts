import { describe, expect, it } from "vitest";
import { syncLinkMnemonic, withoutSyncFragment, withoutSyncSecret } from "./mnemonicLink";

const words = (count: number) => Array.from({ length: count }, (_, i) => `word${i}`).join(" ");
const base64 = (text: string) => Buffer.from(text, "utf8").toString("base64");
const twentyFour = words(24);
const other = words(12);

describe("syncLinkMnemonic", () => {
  it.each<[string, { search: string; hash: string }, string | undefined]>([
    ["24 words in the fragment", { search: "", hash: `#mnemonic=${base64(twentyFour)}` }, twentyFour],
    ["12 words are enough", { search: "", hash: `#mnemonic=${base64(other)}` }, other],
    ["11 words are ignored", { search: "", hash: `#mnemonic=${base64(words(11))}` }, undefined],
    ["percent-encoded base64 is ignored", { search: "", hash: `#mnemonic=${encodeURIComponent(base64(twentyFour))}` }, undefined],
    ["not base64", { search: "", hash: "#mnemonic=!!!" }, undefined],
    ["up to a second marker", { search: "", hash: `#mnemonic=${base64(twentyFour)}mnemonic=${base64(other)}` }, twentyFour],
    ["the fragment before the query", { search: `?sync=${encodeURIComponent(base64(other))}`, hash: `#mnemonic=${base64(twentyFour)}` }, twentyFour],
    ["the sync query value", { search: `?sync=${encodeURIComponent(base64(twentyFour))}`, hash: "" }, twentyFour],
    ["sync is read before mnemonic", { search: `?mnemonic=${encodeURIComponent(base64(other))}&sync=${encodeURIComponent(base64(twentyFour))}`, hash: "" }, twentyFour],
    ["an empty sync falls back to mnemonic", { search: `?sync=&mnemonic=${encodeURIComponent(base64(other))}`, hash: "" }, other],
    ["an unreadable fragment falls back to the query", { search: `?mnemonic=${encodeURIComponent(base64(other))}`, hash: "#mnemonic=%%" }, other],
    ["nothing", { search: "?category=abc", hash: "#top" }, undefined],
  ])("%s", (_, location, expected) => expect(syncLinkMnemonic(location)).toBe(expected));
});

describe("removing a sync link's words", () => {
  it.each([
    ["?sync=abc", ""],
    ["?mnemonic=abc&category=x", "?category=x"],
    ["?recipeId=r&sync=a&mnemonic=b", "?recipeId=r"],
    ["?category=x", "?category=x"],
    ["", ""],
  ])("query %j becomes %j", (search, expected) => expect(withoutSyncSecret(search)).toBe(expected));

  it.each([
    ["#mnemonic=abc", ""],
    ["#top", "#top"],
  ])("fragment %j becomes %j", (hash, expected) => expect(withoutSyncFragment(hash)).toBe(expected));
});
