import { useSearchParams } from "react-router";
import { PageLayout } from "../layout";
import { Button, Skeleton } from "../ui";
import { useImportPageFlow } from "./webPage/useImportPageFlow";

/** The "/import" route: imports one recipe, then opens it. Each new link starts afresh. */
export function ImportPage() {
  const [params] = useSearchParams();
  return <ImportVisit key={params.get("url") ?? ""} />;
}

function ImportVisit() {
  const { state, goToRecipes, agree, decline } = useImportPageFlow();
  return (
    <PageLayout>
      <div className="mx-auto flex w-full max-w-2xl flex-col gap-4 px-4 pt-[calc(var(--titlebar-height,0px)+2rem)] pb-8">
        {state.status === "asking" ? (
          <section aria-labelledby="import-question" className="flex flex-col items-start gap-3">
            <h1 id="import-question" className="text-2xl font-semibold wrap-break-word">
              Import a recipe from {state.host}?
            </h1>
            <p className="break-all font-mono text-sm text-muted-foreground">{state.address}</p>
            <div className="flex gap-2">
              <Button variant="outline" onClick={decline}>
                No
              </Button>
              <Button onClick={agree}>
                Yes
              </Button>
            </div>
          </section>
        ) : state.status === "loading" ? (
          <>
            <Skeleton className="h-8 w-48" />
            <Skeleton className="h-48 w-full rounded-xl" />
            <Skeleton className="h-4 w-64" />
            <p className="text-muted-foreground">Importing recipe...</p>
          </>
        ) : (
          <div className="flex flex-col items-start gap-3">
            <h1 className="text-2xl font-semibold">Import Failed</h1>
            <p className="wrap-break-word text-muted-foreground">{state.message}</p>
            <Button onClick={goToRecipes}>Go to Recipes</Button>
          </div>
        )}
      </div>
    </PageLayout>
  );
}
