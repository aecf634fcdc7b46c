import { describe, expect, it } from "vitest";
import { computeRelayUrl, relayTokenKey, relayTransports, relayUrlKey } from "./relayUrl";

const settings = (values: Record<string, string>) => ({ getItem: (key: string) => values[key] ?? null });
const fallback = "wss://default.example";

describe("computeRelayUrl", () => {
  it.each([
    [{}, fallback],
    [{ [relayUrlKey]: "", [relayTokenKey]: "" }, fallback],
    [{ [relayUrlKey]: "wss://mine.example", [relayTokenKey]: "" }, "wss://mine.example"],
    [{ [relayTokenKey]: "abc" }, `${fallback}?token=abc`],
    [{ [relayUrlKey]: "ws://127.0.0.1:4000", [relayTokenKey]: "a b&c=d" }, "ws://127.0.0.1:4000?token=a%20b%26c%3Dd"],
  ])("settings %j give %s", (values, expected) => {
    expect(computeRelayUrl(settings(values), fallback)).toBe(expected);
  });

  it.each([
    [{}, ""],
    [{ [relayTokenKey]: "abc" }, ""],
    [{ [relayUrlKey]: "wss://mine.example", [relayTokenKey]: "abc" }, "wss://mine.example?token=abc"],
  ])("without a built-in relay, settings %j give %j", (values, expected) => {
    expect(computeRelayUrl(settings(values), "")).toBe(expected);
  });

  it("opens no transport without an address", () => {
    expect(relayTransports("")).toEqual([]);
    expect(relayTransports("ws://127.0.0.1:4000")).toEqual([{ type: "WebSocket", url: "ws://127.0.0.1:4000" }]);
  });

  it("works without local storage or when reading it fails", () => {
    expect(computeRelayUrl(undefined, fallback)).toBe(fallback);
    const failing = { getItem: () => { throw new Error("SecurityError"); } };
    expect(computeRelayUrl(failing, fallback)).toBe(fallback);
  });
});
