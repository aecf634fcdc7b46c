// A sync link of the desktop window (morvel://sync#mnemonic=…) given to a second
// start reaches the running window and asks there whether to sync, the same
// question a sync link in the page address asks. The page's confirmation box is
// answered "no" by the test, so nothing is replaced.
import { spawn } from "node:child_process";
import { generateMnemonic } from "@scure/bip39";
import { wordlist } from "@scure/bip39/wordlists/english.js";
import { afterAll, beforeAll, expect, test } from "vitest";
import { syncLinkQuestion } from "../../web/app/DeepLinkHandler";
import { PROBE, PROGRAM, launch, pagePrelude, scriptFile, startDisplay, startSessionBus, until, type Display, type SessionBus } from "./host/harness";

let display: Display;
let bus: SessionBus;
let onBus: Display;

beforeAll(async () => {
  display = await startDisplay();
  bus = await startSessionBus(display);
  onBus = bus.display;
});
afterAll(async () => {
  await bus?.stop();
  await display?.stop();
});

const secondStart = (link: string) =>
  new Promise<number | null>((resolve) => spawn(PROGRAM, [link], { env: onBus.env, stdio: "ignore" }).once("exit", resolve));

test("a second start with morvel://sync#mnemonic=… asks the sync question in the running window", async () => {
  const words = generateMnemonic(wordlist, 256);
  const link = `morvel://sync#mnemonic=${Buffer.from(words).toString("base64")}`;
  const script = scriptFile(
    display,
    `${pagePrelude}
     window.confirm = (question) => {
       emit("probe://confirm", { question, address: location.href });
       return false;
     };
     __MORVEL__.listen("deep-link://new-url", (e) => emit("probe://link", e.payload ?? e));
     find(() => document.querySelector('[data-slot="sidebar-menu"]')).then(() => emit("probe://ready", null), (error) => emit("probe://failed", String(error)));`,
  );
  const running = launch(onBus, PROBE, ["--script", script], { dbus: false });
  try {
    await running.waitForEvent("probe://ready").catch((error) => {
      throw new Error(`the page did not start: ${JSON.stringify(running.events)}\n${running.stderr().slice(-2000)}`, { cause: error });
    });
    // The page may not listen yet when the app has just painted: hand the link over again until it asks.
    await until(async () => {
      expect(await secondStart(link)).toBe(0);
      return until(async () => running.events.find((e) => e.name === "probe://confirm"), 5000).catch(() => undefined);
    }, 60_000);
    const asked = running.events.filter((e) => e.name === "probe://confirm").map((e) => e.payload as { question: string; address: string });
    expect(asked[0]!.question).toBe(syncLinkQuestion);
    // The words left the address before the question was asked.
    expect(asked[0]!.address).not.toContain("mnemonic");
    // Asked once: links reach the page in order, so once a later start's link is there, a
    // second question for this one would have been asked.
    const marker = "morvel://recipe/later";
    expect(await secondStart(marker)).toBe(0);
    await until(async () => running.events.some((e) => e.name === "probe://link" && JSON.stringify(e.payload) === JSON.stringify([marker])), 60_000);
    expect(running.events.filter((e) => e.name === "probe://confirm")).toHaveLength(1);
  } finally {
    await running.stop();
  }
}, 180_000);
