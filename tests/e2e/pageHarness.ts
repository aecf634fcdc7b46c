// Calls into the `window.harness` object a fixture page exposes, typed by the test's view of it.
import type { Page } from "playwright-core";

type Methods<H> = { [K in keyof H]: (...args: never[]) => unknown };

export const harnessCaller =
  <H extends Methods<H>>() =>
  <K extends keyof H & string>(page: Page, name: K, ...args: Parameters<H[K]>) =>
    page.evaluate(
      ([n, a]) => (window as unknown as { harness: Record<string, (...x: unknown[]) => unknown> }).harness[n]!(...a),
      [name, args] as const,
    ) as Promise<Awaited<ReturnType<H[K]>>>;
