import { Separator, Skeleton } from "../../ui";

export const GroceryListSkeleton = () => (
  <div className="space-y-4 rounded-xl border bg-card p-5" aria-busy="true">
    <Skeleton className="h-6 w-40" />
    <Skeleton className="h-4 w-28" />
    <div className="flex gap-2">
      <Skeleton className="h-9 flex-1" />
      <Skeleton className="h-9 w-48" />
      <Skeleton className="h-9 w-9" />
    </div>
    <Separator />
    {[0, 1, 2].map((group) => (
      <div key={group} className="space-y-2">
        <Skeleton className="h-5 w-24" />
        <Skeleton className="h-8 w-full" />
        <Skeleton className="h-8 w-full" />
      </div>
    ))}
  </div>
);
