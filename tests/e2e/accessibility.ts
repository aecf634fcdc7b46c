/**
 * The accessibility scan of the browser tests: axe-core run in the page as it
 * stands, once its fades and slides have ended (a colour caught half-way
 * would be misread). The screens are held to no finding at all: serious and
 * critical ones (contrast, names) and the landmark, heading and zoom rules.
 */
import fs from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export interface AccessibilityFinding {
  readonly rule: string;
  readonly impact: string;
  readonly help: string;
  /** The first few offending elements, as selectors. */
  readonly nodes: ReadonlyArray<string>;
}

/** Resolves once every fade, slide and transition under way has ended (endless ones aside). */
export const animationsEnded = (page: Page): Promise<unknown> =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );

/** Every finding of axe-core on the page as it is now (WCAG A and AA rules and best practice). */
export const accessibilityFindings = async (page: Page): Promise<AccessibilityFinding[]> => {
  await animationsEnded(page);
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (context: Document, options: object) => Promise<{ violations: Array<{ id: string; impact: string | null; help: string; nodes: Array<{ target: unknown[] }> }> }> } }).axe;
    const result = await axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((violation) => ({
      rule: violation.id,
      impact: violation.impact ?? "",
      help: violation.help,
      nodes: violation.nodes.slice(0, 5).map((node) => node.target.map(String).join(" ")),
    }));
  });
  return violations;
};
