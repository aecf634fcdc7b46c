import { Suspense, useMemo, useState } from "react";
import { toast } from "sonner";
import { useViewportClass, type GroceryListId } from "../data";
import { cn } from "../ui";
import { CompactGroceryList } from "./components/CompactGroceryList";
import { CreateGroceryListDialog } from "./components/CreateGroceryListDialog";
import { GroceryListCard } from "./components/GroceryListCard";
import { GroceryListOptionsMenu, type GroceryListActions } from "./components/GroceryListOptionsMenu";
import { GroceryListSkeleton } from "./components/GroceryListSkeleton";
import { GroceryListTabs } from "./components/GroceryListTabs";
import { RenameGroceryListDialog } from "./components/RenameGroceryListDialog";
import {
  useClearCheckedItems, useClearGroceryList, useDefaultGroceryList, useDeleteGroceryList, useGroceryLists,
  type GroceryListSummary,
} from "./hooks/groceryListHooks";

const EmptyText = ({ title, detail }: { readonly title: string; readonly detail: string }) => (
  <div className="py-16 text-center">
    <p className="font-medium">{title}</p>
    <p className="text-sm text-muted-foreground">{detail}</p>
  </div>
);

export const GroceriesPage = () => {
  const storedLists = useGroceryLists();
  useDefaultGroceryList();
  const [chosenId, setSelectedId] = useState<GroceryListId | undefined>(undefined);
  // A deleted list leaves the screen at once, before the store's answer drops it.
  const [deletedIds, setDeletedIds] = useState<ReadonlySet<GroceryListId>>(() => new Set());
  const [renaming, setRenaming] = useState(false);
  const deleteList = useDeleteGroceryList();
  const clearChecked = useClearCheckedItems();
  const clearAll = useClearGroceryList();
  const compact = useViewportClass() === "mobile";

  const lists = useMemo(() => storedLists.filter((list) => !deletedIds.has(list.id)), [storedLists, deletedIds]);
  // The newest list is shown until the cook picks another, and again once the shown one is gone
  // (deleted here or on another device), so some list is always selected while one exists.
  const selected = lists.find((list) => list.id === chosenId) ?? lists[0];
  const selectedId = selected?.id;
  const actionsFor = (list: GroceryListSummary): GroceryListActions => ({
    onRename: () => {
      setSelectedId(list.id);
      setRenaming(true);
    },
    onClearPurchased: () => void clearChecked(list.id),
    onClearAll: () =>
      void clearAll(list.id).then(({ cleared, undo }) => {
        if (cleared > 0) toast("All items cleared", { duration: 6000, action: { label: "Undo", onClick: undo } });
      }),
    onDelete: () => {
      deleteList(list.id);
      setDeletedIds((deleted) => new Set(deleted).add(list.id));
    },
  });

  const renameDialog = selected && (
    <RenameGroceryListDialog listId={selected.id} currentName={selected.name} open={renaming} onOpenChange={setRenaming} />
  );

  if (compact) {
    return (
      <div data-slot="groceries-page" data-layout="compact" className="space-y-4 px-4 pt-[calc(var(--safe-top)+0.75rem)] pb-4">
        <header className="flex items-center gap-2">
          <h1 className="flex-1 text-2xl font-semibold">Groceries</h1>
          {selected && <GroceryListOptionsMenu {...actionsFor(selected)} />}
          <CreateGroceryListDialog />
        </header>
        {lists.length > 1 && <GroceryListTabs lists={lists} selectedId={selectedId} onSelect={setSelectedId} />}
        {selected ? (
          <Suspense fallback={<GroceryListSkeleton />}>
            <CompactGroceryList key={selected.id} listId={selected.id} />
          </Suspense>
        ) : lists.length === 0 ? (
          <EmptyText title="No grocery lists yet" detail="Create a new one to get started" />
        ) : (
          <EmptyText title="Select a grocery list to view" detail="" />
        )}
        {renameDialog}
      </div>
    );
  }

  return (
    <div data-slot="groceries-page" data-layout="wide" className="flex h-full gap-6 px-6 pt-[calc(var(--safe-top)+1rem)] pb-6">
      <h1 className="sr-only">Groceries</h1>
      <aside className="flex w-60 shrink-0 flex-col gap-3">
        <div className="flex items-center justify-between gap-2">
          <h2 className="text-lg font-semibold">Grocery Lists</h2>
          <CreateGroceryListDialog />
        </div>
        <nav className="flex min-h-0 flex-col gap-1 overflow-y-auto">
          {lists.length === 0 && <p className="text-sm text-muted-foreground">No grocery lists yet</p>}
          {lists.map((list) => (
            <div key={list.id} className={cn("group flex items-center rounded-md", list.id === selectedId && "bg-secondary")}>
              <button
                type="button"
                aria-current={list.id === selectedId}
                // Ringed inside: the scrolling column would cut a ring drawn outside.
                className="min-w-0 flex-1 truncate rounded-md px-3 py-2 text-left text-sm focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-ring"
                onClick={() => setSelectedId(list.id)}
              >
                {list.name}
              </button>
              <GroceryListOptionsMenu className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100 data-[state=open]:opacity-100 touch:opacity-100" {...actionsFor(list)} />
            </div>
          ))}
        </nav>
      </aside>
      <section className="flex min-w-0 flex-1 flex-col">
        {selected ? (
          <Suspense fallback={<GroceryListSkeleton />}>
            <GroceryListCard key={selected.id} listId={selected.id} />
          </Suspense>
        ) : (
          <EmptyText title="Select a grocery list to view" detail="or create a new one" />
        )}
      </section>
      {renameDialog}
    </div>
  );
};
