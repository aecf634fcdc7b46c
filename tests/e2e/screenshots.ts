// Screenshots to look at are taken only when MORVEL_SCREENSHOTS names a folder for them:
// no test reads them, and each costs the page a settle.
import path from "node:path";
import type { Page } from "playwright-core";
import { animationsEnded } from "./accessibility";

/** Where the screenshot `name` goes; undefined when none is asked for. */
export const screenshotFile = (name: string): string | undefined => {
  const folder = process.env["MORVEL_SCREENSHOTS"];
  return folder ? path.join(folder, name) : undefined;
};

/** A picture of a page or an element, to look at, when asked for. */
export async function screenshot(target: { screenshot(options: { path: string }): Promise<unknown> }, name: string) {
  const file = screenshotFile(name);
  if (file) await target.screenshot({ path: file });
}

/** Whether screenshots are asked for: a page script that pauses for one pauses only then. */
export const screenshotsWanted = (): boolean => Boolean(process.env["MORVEL_SCREENSHOTS"]);

/** A picture of the page once its animations have ended, `<name>.png`, when asked for; nothing is waited for otherwise. */
export async function shoot(page: Page, name: string) {
  const file = screenshotFile(`${name}.png`);
  if (!file) return;
  await animationsEnded(page);
  await page.screenshot({ path: file });
}
