// A test page is the application itself, started by its own entry, plus what
// the tests drive through `window.harness`.
import "../../web/main";

type Harness = Record<string, unknown>;

/** Adds to `window.harness`, so a page built on another page adds to that one's harness. */
export const extendHarness = (fields: Harness): void => {
  const page = window as unknown as { harness?: Harness };
  page.harness = Object.assign(page.harness ?? {}, fields);
};
