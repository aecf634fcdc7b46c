import { useState } from "react";
import { ErrorBoundary } from "../errors";
import { PageLayout } from "../layout";
import { RecipesPage } from "./RecipesPage";

/** The "/recipes" screen; the search text starts empty each time it is entered. */
export function RecipesRoute() {
  const [textSearch, setTextSearch] = useState("");
  return (
    <PageLayout>
      <ErrorBoundary level="page">
        <RecipesPage textSearch={textSearch} setTextSearch={setTextSearch} />
      </ErrorBoundary>
    </PageLayout>
  );
}
