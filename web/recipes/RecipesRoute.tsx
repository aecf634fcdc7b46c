import { useState } from "react";
import { ErrorBoundary } from "../errors";
import { PageLayout } from "../layout";
import { RecipesPage } from "./RecipesPage";
import { RecipeScreenDialogsProvider, type RecipeScreenDialogs } from "./screenDialogs";

/** The "/recipes" screen; the search text starts empty each time it is entered. */
export function RecipesRoute({ dialogs }: { readonly dialogs: RecipeScreenDialogs }) {
  const [textSearch, setTextSearch] = useState("");
  return (
    <RecipeScreenDialogsProvider value={dialogs}>
      <PageLayout>
        <ErrorBoundary level="page">
          <RecipesPage textSearch={textSearch} setTextSearch={setTextSearch} />
        </ErrorBoundary>
      </PageLayout>
    </RecipeScreenDialogsProvider>
  );
}
