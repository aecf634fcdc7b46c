/**
 * Chromium for the browser tests of the application page: headless, the relay pointed
 * at a closed local port, and what leaves the served origins or throws in the page
 * recorded, so a test can assert that nothing did.
 */
import { chromium, type Browser, type BrowserContext, type LaunchOptions, type Page } from "playwright-core";

/** A relay address on which nothing listens, so sync never reaches the network. */
export const closedRelay = "ws://127.0.0.1:9/";

type ProfileOptions = NonNullable<Parameters<typeof chromium.launchPersistentContext>[1]>;

const chromiumOptions = (args: readonly string[] = []): LaunchOptions => ({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", ...args],
});

/** A browser without a profile; each test opens its own contexts in it. */
export const launchAppBrowser = (): Promise<Browser> => chromium.launch(chromiumOptions());

/** A browser on a profile directory that outlives it, so a later start finds what the page stored. */
export const launchAppProfile = (profile: string, { args, ...options }: ProfileOptions = {}): Promise<BrowserContext> =>
  chromium.launchPersistentContext(profile, { ...options, ...chromiumOptions(args) });

/** Points the page's relay at `closedRelay` before any of its scripts run. */
export const keepRelayLocal = (context: BrowserContext) =>
  context.addInitScript((url) => localStorage.setItem("morvel-relay-url", url), closedRelay);

/** Adds to `outside` every request that leaves the given origins and is not `local` (data: and blob: by default). */
export const recordOutside = (context: BrowserContext, origins: readonly string[], outside: string[], local = /^(data|blob):/) =>
  context.on("request", (request) => {
    const url = request.url();
    if (!origins.some((origin) => url.startsWith(origin)) && !local.test(url)) outside.push(url);
  });

/** Adds the page's uncaught errors to `pageErrors`. */
export const recordPageErrors = (page: Page, pageErrors: string[]) => page.on("pageerror", (error) => pageErrors.push(String(error)));

/**
 * A new page of `context` at `origin` + `route`, its errors going to `pageErrors`; with
 * `dialogs`, each alert or confirm box it opens is noted there and dismissed.
 */
export const openPage = async (context: BrowserContext, address: string, pageErrors: string[], dialogs?: string[]): Promise<Page> => {
  const page = await context.newPage();
  recordPageErrors(page, pageErrors);
  if (dialogs)
    page.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
  await page.goto(address);
  return page;
};

/** A browser on `profile` with the relay kept local, and its first page; records what leaves `origins` and what throws. */
export const openAppProfile = async (
  profile: string,
  origins: readonly string[],
  recorded: { readonly outside: string[]; readonly pageErrors: string[] },
  options: ProfileOptions = {},
): Promise<{ context: BrowserContext; page: Page }> => {
  const context = await launchAppProfile(profile, options);
  await keepRelayLocal(context);
  recordOutside(context, origins, recorded.outside);
  const page = context.pages()[0] ?? (await context.newPage());
  recordPageErrors(page, recorded.pageErrors);
  return { context, page };
};
