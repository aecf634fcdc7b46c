import { CheckCircle2, Link, Loader2, XCircle } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { appDatabase, storedRecipeIds, type RecipeId } from "../../data";
import type { OpenDialogProps } from "../../screenDialogs";
import { Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input } from "../../ui";
import { fetchRecipeFromUrl } from "../webPage/fetchRecipeFromUrl";
import { isImportableUrl } from "../webPage/importableUrl";
import { titleText } from "../importedText";
import { saveExtractedRecipe } from "../webPage/saveExtractedRecipe";

type Stage =
  | { readonly name: "idle" }
  | { readonly name: "fetching" }
  | { readonly name: "success"; readonly title: string; readonly id: RecipeId }
  | { readonly name: "error"; readonly message: string };

export function ImportFromUrlDialog({ open, onOpenChange }: OpenDialogProps) {
  const [stage, setStage] = useState<Stage>({ name: "idle" });
  const [address, setAddress] = useState("");
  const navigate = useNavigate();
  const acceptable = isImportableUrl(address);

  const backToIdle = () => {
    setStage({ name: "idle" });
    setAddress("");
  };

  const changeOpen = (next: boolean) => {
    if (stage.name === "fetching") return;
    if (!next) backToIdle();
    onOpenChange(next);
  };

  const startImport = async () => {
    const url = address.trim();
    if (!url) return;
    setStage({ name: "fetching" });
    const recipe = await fetchRecipeFromUrl(url);
    if (!recipe) {
      setStage({ name: "error", message: "Could not extract a recipe from this page. Make sure the URL points to a recipe." });
      return;
    }
    try {
      const id = saveExtractedRecipe(recipe, url);
      // "Imported" only once the recipe is committed, so quitting at once keeps it.
      if (!(await storedRecipeIds(appDatabase, [id])).has(id)) throw new Error("not stored");
      setStage({ name: "success", title: titleText(recipe.title ?? "") || "Imported Recipe", id });
    } catch {
      setStage({ name: "error", message: "Failed to save the recipe." });
    }
  };

  const openRecipe = (id: RecipeId) => {
    navigate(`/recipes?recipeId=${encodeURIComponent(id)}`, { replace: true });
    changeOpen(false);
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent showCloseButton={stage.name !== "fetching"} className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Import from URL</DialogTitle>
          <DialogDescription>Paste a recipe URL and we'll extract the recipe automatically.</DialogDescription>
        </DialogHeader>
        {stage.name === "idle" ? (
          <>
            <div className="relative">
              <Link className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" aria-hidden />
              <Input
                autoFocus
                type="url"
                aria-label="Recipe URL"
                className="pl-9"
                placeholder="https://www.example.com/recipes/lemon-tart"
                value={address}
                onChange={(event) => setAddress(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "Enter" && acceptable) void startImport();
                }}
              />
            </div>
            <DialogFooter>
              <Button variant="outline" onClick={() => changeOpen(false)}>
                Cancel
              </Button>
              {acceptable ? <Button onClick={() => void startImport()}>Import</Button> : null}
            </DialogFooter>
          </>
        ) : stage.name === "fetching" ? (
          <div className="flex flex-col items-center gap-3 py-6 text-center">
            <Loader2 className="size-10 animate-spin text-primary" aria-hidden />
            <p className="text-sm text-muted-foreground">Fetching and parsing recipe...</p>
          </div>
        ) : stage.name === "success" ? (
          <>
            <div className="flex flex-col items-center gap-2 py-4 text-center">
              <CheckCircle2 className="size-12 text-chart-3" aria-hidden />
              <p className="text-lg font-semibold">Recipe Imported</p>
              <p className="max-w-full truncate text-muted-foreground">{stage.title}</p>
            </div>
            <DialogFooter>
              <Button variant="outline" onClick={backToIdle}>
                Import Another
              </Button>
              <Button onClick={() => openRecipe(stage.id)}>Open Recipe</Button>
            </DialogFooter>
          </>
        ) : (
          <>
            <div className="flex flex-col items-center gap-2 py-4 text-center">
              <XCircle className="size-12 text-chart-4" aria-hidden />
              <p className="text-lg font-semibold">Import Failed</p>
              <p className="max-w-full text-sm wrap-anywhere text-muted-foreground">{stage.message}</p>
            </div>
            <DialogFooter>
              <Button variant="outline" onClick={() => changeOpen(false)}>
                Close
              </Button>
              <Button onClick={backToIdle}>Try Again</Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
