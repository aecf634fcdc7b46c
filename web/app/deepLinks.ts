/**
 * `morvel:` links the shell hands over: an import link opens the import page
 * with its `url`, a recipe link opens the recipes, and a sync link
 * (`morvel://sync#mnemonic=…`) asks the question a sync link in the page
 * address asks, over the screen the cook is on, which it leaves as it is. Only
 * the `url` value, or a sync link's words, are passed on: an import link cannot
 * carry a sync link's words into the page.
 */
import { syncLinkMnemonic } from "./mnemonicLink";

type Navigate = (to: string, options: { replace: true }) => void;

const parse = (text: string): URL | undefined => {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
};

type DeepLink = { readonly route: string } | { readonly syncWords: string };

/** Where a deep link leads, or nothing for a link that is not Morvel's. */
const deepLinkOf = (text: string): DeepLink | undefined => {
  const address = parse(text);
  if (!address || address.protocol !== "morvel:") return undefined;
  if (address.hostname === "import" || address.pathname === "/import") {
    const url = address.searchParams.get("url");
    return { route: url === null ? "/import" : `/import?${new URLSearchParams({ url })}` };
  }
  if (address.hostname === "recipe" || address.pathname.startsWith("/recipe")) return { route: "/recipes" };
  if (address.hostname === "sync" || address.pathname === "/sync") {
    const words = syncLinkMnemonic({ search: "", hash: address.hash });
    return words === undefined ? undefined : { syncWords: words };
  }
  return undefined;
};

export const routeDeepLink = (text: string, navigate: Navigate, askToSync: (words: string) => void): void => {
  const link = deepLinkOf(text);
  if (!link) return;
  if ("route" in link) navigate(link.route, { replace: true });
  else askToSync(link.syncWords);
};
