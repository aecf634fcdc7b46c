import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { isDesktopShell } from "../../shell";
import type { ExtractedRecipe } from "../extraction/extractedRecipe";
import { startExtensionBridge } from "./extensionBridge";
import { fetchRecipeFromUrl } from "./fetchRecipeFromUrl";
import { isImportableUrl } from "./importableUrl";
import { saveExtractedRecipe } from "./saveExtractedRecipe";

type ImportPageState =
  | { readonly status: "asking"; readonly host: string; readonly address: string }
  | { readonly status: "loading" }
  | { readonly status: "error"; readonly message: string };

const saveFailed = "Failed to save the recipe.";

/** Why a link's address is not even asked about. */
export const notAWebPage = (address: string) => `Only web pages (http or https) can be imported, not ${address}`;

/** Why a link that names no address at all imports nothing. */
export const nothingToImport = "Nothing to import: the link names no web page.";

/** The host an import link names, for the question; the whole text when it is no address. */
export const importHost = (address: string): string => {
  try {
    return new URL(address).host || address;
  } catch {
    return address;
  }
};

/**
 * The import page: a `url` to fetch inside the app, else a recipe from the
 * browser extension. Any web page can open an import link, so the address is
 * fetched only once the user has said yes to it, and one that names no web
 * page is refused before the question.
 */
export const useImportPageFlow = () => {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const url = params.get("url");
  // A link with an empty address is a link to fetch too, not a wait for the extension.
  const fetchesUrl = url !== null && isDesktopShell();
  const [state, setState] = useState<ImportPageState>(() =>
    url === null || !fetchesUrl
      ? { status: "loading" }
      : !url.trim()
        ? { status: "error", message: nothingToImport }
        : isImportableUrl(url)
          ? { status: "asking", host: importHost(url), address: url }
          : { status: "error", message: notAWebPage(url) },
  );
  const [agreedUrl, setAgreedUrl] = useState<string | null>(null);
  const saved = useRef(false);
  const loading = useRef(true);

  const fail = useCallback((message: string) => {
    loading.current = false;
    setState({ status: "error", message });
  }, []);

  const save = useCallback(
    (recipe: ExtractedRecipe | undefined, sourceUrl?: string) => {
      if (saved.current) return;
      saved.current = true;
      try {
        if (!recipe) throw new Error(saveFailed);
        const id = saveExtractedRecipe(recipe, sourceUrl);
        navigate(`/recipes?recipeId=${encodeURIComponent(id)}`, { replace: true });
      } catch {
        fail(saveFailed);
      }
    },
    [navigate, fail],
  );

  useEffect(() => {
    if (url !== null && fetchesUrl) {
      if (agreedUrl !== url) return;
      let current = true;
      void fetchRecipeFromUrl(url).then((recipe) => {
        if (!current) return;
        if (recipe) save(recipe, url);
        else fail(`Could not extract a recipe from ${url}`);
      });
      return () => {
        current = false;
      };
    }
    return startExtensionBridge(window, {
      onRecipe: (recipe, sourceUrl) => save(recipe, sourceUrl),
      onTimeout: () => {
        if (loading.current) fail("No recipe data received. Make sure the Morvel extension is installed.");
      },
    });
  }, [url, fetchesUrl, agreedUrl, save, fail]);

  const agree = useCallback(() => {
    if (!url || !isImportableUrl(url)) return;
    setState({ status: "loading" });
    setAgreedUrl(url);
  }, [url]);

  return {
    state,
    goToRecipes: () => navigate("/recipes"),
    agree,
    decline: () => navigate("/recipes", { replace: true }),
  };
};
