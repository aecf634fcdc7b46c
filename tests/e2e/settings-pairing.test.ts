/**
 * Pairing two browser profiles through the test relay on 127.0.0.1: the second opens the
 * first one's sync link, confirms, reloads as the same owner and shows its recipes; a
 * recipe made on either side reaches the other. A third profile whose camera films the
 * first one's QR code (Chromium's fake capture device) is asked to confirm the sync. The
 * scanner's reader reads a steady code at every scale, and a camera that shows no picture
 * or no code is named as such.
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { accessibilityFindings } from "./accessibility";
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

/**
 * The QR code of the page's sync link as a camera films a phone held up to it, for Chromium's
 * fake camera: 640 x 480 at 30 frames a second (a laptop camera's usual picture), the phone's
 * white screen in the middle of a grey room and the code on it 250 camera pixels wide, so its
 * modules fall across pixels as a lens draws them. The hand is steady, not still: every other
 * frame the phone sits half a pixel lower and to the right.
 */
const qrVideo = async (page: Page, file: string) => {
  const [width, height] = [640, 480];
  const frames = await page.evaluate(
    async ({ width, height }) => {
      const svg = document.querySelector<SVGSVGElement>('[data-slot="sync-qr"] svg')!;
      const image = new Image();
      image.src = `data:image/svg+xml;base64,${btoa(new XMLSerializer().serializeToString(svg))}`;
      await image.decode();
      const canvas = Object.assign(document.createElement("canvas"), { width, height });
      const draw = canvas.getContext("2d", { willReadFrequently: true })!;
      return [0, 0.5].map((shift) => {
        draw.fillStyle = "#777";
        draw.fillRect(0, 0, width, height);
        draw.fillStyle = "#fff";
        draw.fillRect(width / 2 - 150 + shift, height / 2 - 150 + shift, 300, 300);
        draw.drawImage(image, width / 2 - 125 + shift + 0.3, height / 2 - 125 + shift + 0.3, 250, 250);
        const { data } = draw.getImageData(0, 0, width, height);
        return Array.from({ length: width * height }, (_, i) => data[i * 4]!);
      });
    },
    { width, height },
  );
  const frame = (luma: number[]) => Buffer.concat([Buffer.from("FRAME\n"), Buffer.from(luma), Buffer.alloc((width * height) / 2, 128)]);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\n`), ...frames.map(frame)]));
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
    await a.page.getByRole("button", { name: "Show My Sync Code" }).click();
    await qrVideo(a.page, video);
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

  // A lens draws the modules across pixels at any fraction of a pixel: a reader that resized the
  // picture first, or that read some scales only, never read some steady codes at all.
  it("reads a steady code held at any distance the scan box takes, from 2 to 6 camera pixels a module", async () => {
    const { page } = await device();
    await page.goto(`${served.origin}/settings`);
    await page.getByRole("button", { name: "Show My Sync Code" }).click();
    const link = await page.getByRole("textbox", { name: "Sync link" }).inputValue();
    const read = await page.evaluate(async () => {
      const svg = document.querySelector<SVGSVGElement>('[data-slot="sync-qr"] svg')!;
      const modules = svg.viewBox.baseVal.width;
      const image = new Image();
      image.src = `data:image/svg+xml;base64,${btoa(new XMLSerializer().serializeToString(svg))}`;
      await image.decode();
      const { readQrCode } = (window as unknown as { harness: { readQrCode(picture: ImageData): Promise<string | undefined> } }).harness;
      const answers: Record<string, string | undefined> = {};
      for (let tenths = 20; tenths <= 60; tenths++) {
        const size = (modules * tenths) / 10;
        const side = Math.ceil(size + (8 * tenths) / 10);
        const canvas = Object.assign(document.createElement("canvas"), { width: side, height: side });
        const draw = canvas.getContext("2d", { willReadFrequently: true })!;
        draw.fillStyle = "#fff";
        draw.fillRect(0, 0, side, side);
        draw.drawImage(image, (side - size) / 2 + 0.3, (side - size) / 2 + 0.6, size, size);
        answers[(tenths / 10).toFixed(1)] = await readQrCode(draw.getImageData(0, 0, side, side));
      }
      return answers;
    });
    const unread = Object.entries(read).filter(([, text]) => text !== link).map(([pixels]) => pixels);
    expect(unread).toEqual([]);
  }, 120_000);

  it("says in time when the camera shows no picture, and when it shows no code", async () => {
    const scanner = async (camera: "no picture" | "a blank wall") => {
      const { context, page } = await device();
      await context.addInitScript((camera) => {
        // A granted camera: one that never sends a frame, or one that films a wall at 10 frames a second.
        navigator.mediaDevices.getUserMedia = async () => {
          const canvas = Object.assign(document.createElement("canvas"), { width: 640, height: 480 });
          const draw = canvas.getContext("2d")!;
          if (camera === "no picture") return canvas.captureStream(0);
          setInterval(() => {
            draw.fillStyle = `hsl(30 10% ${60 + Math.random() * 5}%)`;
            draw.fillRect(0, 0, canvas.width, canvas.height);
          }, 100);
          return canvas.captureStream(10);
        };
      }, camera);
      await page.goto(`${served.origin}/settings`);
      await page.getByRole("button", { name: "Scan QR Code from Another Device" }).click();
      return page.getByRole("dialog", { name: "Scan QR Code" });
    };
    const [dark, wall] = await Promise.all([scanner("no picture"), scanner("a blank wall")]);
    await expect.poll(() => dark.locator("p.text-destructive").textContent(), { timeout: 60_000 }).toBe(
      "The camera shows no picture. Please check it and try again.",
    );
    await expect.poll(() => wall.getByRole("status").textContent(), { timeout: 60_000 }).toBe(
      "No sync code found yet. Hold the code steady and well lit, inside the square.",
    );
    expect(await wall.locator("p.text-destructive").count()).toBe(0);
    expect(await accessibilityFindings(wall.page())).toEqual([]);
  }, 180_000);
});
