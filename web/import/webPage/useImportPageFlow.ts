import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router";
import { isNativeApp } from "../../shell";
import type { ExtractedRecipe } from "../extraction/extractedRecipe";
import { startExtensionBridge } from "./extensionBridge";
import { fetchRecipeFromUrl } from "./fetchRecipeFromUrl";
import { saveExtractedRecipe } from "./saveExtractedRecipe";

export type ImportPageState = { readonly status: "loading" } | { readonly status: "error"; readonly message: string };

const saveFailed = "Failed to save the recipe.";

/** The import page: a `url` to fetch inside the app, else a recipe from the browser extension. */
export const useImportPageFlow = () => {
  const [state, setState] = useState<ImportPageState>({ status: "loading" });
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const url = params.get("url");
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
    if (url && isNativeApp()) {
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
  }, [url, save, fail]);

  return { state, goToRecipes: () => navigate("/recipes") };
};
