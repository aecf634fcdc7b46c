/**
 * Pairing two browser profiles through the test relay on 127.0.0.1: the second opens the
 * first one's sync link, confirms, reloads as the same owner and shows its recipes; a
 * recipe made on either side reaches the other. A third profile whose camera shows the
 * first one's QR code (Chromium's fake capture device) is asked to confirm the sync.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { launchAppBrowser } from "./appBrowser";
import { startTestRelay, type TestRelay } from "../relay/TestRelay";
import { serveAppPage } from "./appPageServer";
import type { KitchenRecipe } from "./kitchen-app/page";
import { harnessCaller } from "./pageHarness";
import type { ServedPage } from "./pageServer";

const call = harnessCaller<{ createRecipe(recipe: KitchenRecipe): Promise<string> }>();

let served: ServedPage;
let relay: TestRelay;
let browser: Browser;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "morvel-pairing-"));

beforeAll(async () => {
  [served, relay] = await Promise.all([serveAppPage(path.join(import.meta.dirname, "kitchen-app")), startTestRelay()]);
  browser = await launchAppBrowser();
}, 300_000);

afterAll(async () => {
  await browser?.close();
  await served?.close();
  await relay?.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

/** A profile whose relay is the test relay until a restore or the settings change it. */
const device = async (owner: Browser = browser): Promise<{ context: BrowserContext; page: Page }> => {
  const context = await owner.newContext({ viewport: { width: 1200, height: 800 } });
  await context.addInitScript((url) => {
    if (!localStorage.getItem("morvel-relay-url")) localStorage.setItem("morvel-relay-url", url);
  }, relay.url);
  const page = await context.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  return { context, page };
};

const shown = async (page: Page, title: string) => {
  await page.goto(`${served.origin}/recipes`);
  await expect.poll(async () => (await page.locator("body").textContent())?.includes(title), { timeout: 30_000 }).toBe(true);
};

/** The side of the scanner's square view, as a page of this size lays it out (without a camera, it says so). */
const scannerSide = async (page: Page) => {
  await page.getByRole("button", { name: "Scan QR Code from Another Device" }).click();
  const side = await page.locator("#qr-reader").evaluate((view) => Math.floor(view.getBoundingClientRect().width / 2) * 2);
  await page.getByRole("dialog", { name: "Scan QR Code" }).getByRole("button", { name: "Cancel" }).click();
  return side;
};

/**
 * The QR code of the page's sync link as a raw video for Chromium's fake camera. The scanner
 * reads the middle 70 % of its view at the view's size: a video of that size is read pixel
 * for pixel, so the code is drawn there in whole pixels per module, with a margin of white
 * around it, and decodes in the first frames rather than by chance.
 */
const qrVideo = async (page: Page, file: string, side: number) => {
  const luma = await page.evaluate(async (size) => {
    const svg = document.querySelector<SVGSVGElement>('[data-slot="sync-qr"] svg')!;
    const modules = svg.viewBox.baseVal.width;
    const module = Math.floor(Math.floor(0.7 * size) / (modules + 4));
    const at = Math.floor((size - modules * module) / 2);
    const image = new Image();
    image.src = `data:image/svg+xml;base64,${btoa(new XMLSerializer().serializeToString(svg))}`;
    await image.decode();
    const canvas = Object.assign(document.createElement("canvas"), { width: size, height: size });
    const draw = canvas.getContext("2d")!;
    draw.fillStyle = "#fff";
    draw.fillRect(0, 0, size, size);
    draw.imageSmoothingEnabled = false;
    draw.drawImage(image, at, at, modules * module, modules * module);
    const { data } = draw.getImageData(0, 0, size, size);
    return Array.from({ length: size * size }, (_, i) => (data[i * 4]! < 128 ? 0 : 255));
  }, side);
  const frame = Buffer.concat([Buffer.from("FRAME\n"), Buffer.from(luma), Buffer.alloc((side * side) / 2, 128)]);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`YUV4MPEG2 W${side} H${side} F10:1 Ip A1:1 C420jpeg\n`), frame, frame]));
};

describe("pairing devices", () => {
  it("joins a second profile through the sync link and a third through the camera", async () => {
    const a = await device();
    await a.page.goto(`${served.origin}/recipes`);
    await call(a.page, "createRecipe", { title: "Made on A", method: "", lines: ["1 egg"] });
    await a.page.goto(`${served.origin}/settings`);
    await a.page.getByRole("button", { name: "Show My Sync Code" }).click();
    const link = await a.page.getByRole("textbox", { name: "Sync link" }).inputValue();

    const b = await device();
    const asked = b.page.waitForEvent("dialog");
    await b.page.goto(link);
    const confirm = await asked;
    expect(confirm.message()).toContain("A sync link was detected.");
    const restored = b.page.waitForEvent("load", { timeout: 60_000 });
    await confirm.accept();
    await restored;
    await shown(b.page, "Made on A");
    // The words never stay in the address.
    expect(b.page.url()).not.toContain("mnemonic");

    await call(b.page, "createRecipe", { title: "Made on B", method: "", lines: [] });
    await shown(a.page, "Made on B");

    const video = path.join(work, "qr.y4m");
    await a.page.goto(`${served.origin}/settings`);
    const side = await scannerSide(a.page);
    await a.page.getByRole("button", { name: "Show My Sync Code" }).click();
    await qrVideo(a.page, video, side);
    const camera = await chromium.launch({
      executablePath: "/usr/bin/chromium",
      headless: true,
      args: ["--no-sandbox", "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream", `--use-file-for-fake-video-capture=${video}`],
    });
    try {
      const c = await device(camera);
      await c.context.grantPermissions(["camera"], { origin: served.origin });
      await c.page.goto(`${served.origin}/settings`);
      await c.page.getByRole("button", { name: "Scan QR Code from Another Device" }).click();
      // The camera starts and the code is read, or the scanner says why not. A busy 2-core
      // machine took up to 20 s to start the camera.
      const confirm = c.page.getByRole("alertdialog", { name: "Confirm Sync" });
      const refusal = c.page.getByRole("dialog", { name: "Scan QR Code" }).locator("p.text-destructive");
      await expect.poll(async () => (await confirm.count()) + (await refusal.count()), { timeout: 120_000 }).toBeGreaterThan(0);
      expect(await refusal.allTextContents()).toEqual([]);
      expect(await confirm.count()).toBe(1);
    } finally {
      await camera.close();
    }
  }, 300_000);
});
