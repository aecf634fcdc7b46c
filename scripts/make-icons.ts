// Regenerates the icon files in web/public from the product mark:
//   npx tsx scripts/make-icons.ts
// PNGs are drawn by Chromium (ImageMagick here has no SVG reader); favicon.ico is packed by ImageMagick.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { markTileColor, productMarkSvg } from "../web/ui/productMark";

const publicDir = resolve(import.meta.dirname, "../web/public");
const svg = productMarkSvg();
writeFileSync(join(publicDir, "favicon.svg"), svg);

const pngs: Array<[string, number]> = [
  ["favicon-16x16.png", 16],
  ["favicon-32x32.png", 32],
  ["apple-touch-icon.png", 180],
  ["android-chrome-192x192.png", 192],
  ["android-chrome-512x512.png", 512],
];

// Touch icons are shown on a square the system rounds itself, so they fill the whole square.
const fullSquare = new Set(["apple-touch-icon.png", "android-chrome-192x192.png", "android-chrome-512x512.png"]);

async function render(size: number, square: boolean): Promise<Buffer> {
  const page = await browser.newPage({ viewport: { width: size, height: size } });
  const background = square ? markTileColor : "transparent";
  await page.setContent(
    `<html><body style="margin:0;background:${background}">` +
      svg.replace("<svg ", `<svg width="${size}" height="${size}" style="display:block" `) +
      `</body></html>`,
  );
  const png = await page.screenshot({ omitBackground: !square, type: "png" });
  await page.close();
  return png;
}

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium" });
const work = mkdtempSync(join(tmpdir(), "morvel-icons-"));
try {
  for (const [name, size] of pngs) {
    writeFileSync(join(publicDir, name), await render(size, fullSquare.has(name)));
  }
  const icoParts: string[] = [];
  for (const size of [16, 32, 48]) {
    const file = join(work, `ico-${size}.png`);
    writeFileSync(file, await render(size, false));
    icoParts.push(file);
  }
  execFileSync("convert", [...icoParts, join(publicDir, "favicon.ico")]);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
