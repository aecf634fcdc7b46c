/**
 * `morvel:` links the shell hands over: an import link opens the import page
 * with its `url`, a recipe link opens the recipes. Only the `url` value is
 * passed on, so a link from a web page cannot carry anything else into the
 * page (such as a sync link's words).
 */
export type Navigate = (to: string, options: { replace: true }) => void;

const parse = (text: string): URL | undefined => {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
};

/** Where a deep link leads, or nothing for a link that is not Morvel's. */
export const deepLinkTarget = (text: string): string | undefined => {
  const address = parse(text);
  if (!address || address.protocol !== "morvel:") return undefined;
  if (address.hostname === "import" || address.pathname === "/import") {
    const url = address.searchParams.get("url");
    return url === null ? "/import" : `/import?${new URLSearchParams({ url })}`;
  }
  if (address.hostname === "recipe" || address.pathname.startsWith("/recipe")) return "/recipes";
  return undefined;
};

export const routeDeepLink = (text: string, navigate: Navigate): void => {
  const target = deepLinkTarget(text);
  if (target !== undefined) navigate(target, { replace: true });
};
