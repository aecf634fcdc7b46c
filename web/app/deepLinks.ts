/**
 * `morvel:` links the shell hands over: an import link opens the import page
 * with its `url`, a recipe link opens the recipes, and a sync link
 * (`morvel://sync#mnemonic=…`) goes where a sync link in the page address
 * goes, to the question whether to sync. Only the `url` value, or a sync
 * link's fragment, is passed on: an import link cannot carry a sync link's
 * words into the page.
 */
import { syncLinkOf } from "../data";
import { syncLinkMnemonic } from "./mnemonicLink";

type Navigate = (to: string, options: { replace: true }) => void;

const parse = (text: string): URL | undefined => {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
};

/** Where a deep link leads, or nothing for a link that is not Morvel's. */
const deepLinkTarget = (text: string): string | undefined => {
  const address = parse(text);
  if (!address || address.protocol !== "morvel:") return undefined;
  if (address.hostname === "import" || address.pathname === "/import") {
    const url = address.searchParams.get("url");
    return url === null ? "/import" : `/import?${new URLSearchParams({ url })}`;
  }
  if (address.hostname === "recipe" || address.pathname.startsWith("/recipe")) return "/recipes";
  if (address.hostname === "sync" || address.pathname === "/sync") {
    const words = syncLinkMnemonic({ search: "", hash: address.hash });
    return words === undefined ? undefined : syncLinkOf(words, "/sync");
  }
  return undefined;
};

export const routeDeepLink = (text: string, navigate: Navigate): void => {
  const target = deepLinkTarget(text);
  if (target !== undefined) navigate(target, { replace: true });
};
