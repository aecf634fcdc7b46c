export function RecipeEditorSkeleton() {
  return (
    <div className="animate-pulse space-y-4 p-6 pt-[calc(1.5rem+var(--safe-top))]" data-testid="recipe-editor-skeleton">
      <div className="aspect-square w-full rounded-xl bg-muted sm:w-40" />
      <div className="h-8 w-3/4 rounded bg-muted" />
      <div className="h-4 w-1/2 rounded bg-muted" />
      <div className="h-10 w-full rounded bg-muted" />
      <div className="h-10 w-full rounded bg-muted" />
      <div className="h-10 w-full rounded bg-muted" />
    </div>
  );
}
