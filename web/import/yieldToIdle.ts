const idleYieldTimeoutMs = 50;

/** Resolves when the page is idle, or after 50 ms where idle callbacks are missing (WebKit). */
export const yieldToIdle = (): Promise<void> =>
  new Promise((resolve) => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(() => resolve(), { timeout: idleYieldTimeoutMs });
    else setTimeout(resolve, idleYieldTimeoutMs);
  });
