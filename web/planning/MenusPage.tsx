import { Suspense, useState } from "react";
import { useViewportClass, type MenuId } from "../data";
import { Sheet, SheetContent, SheetTitle, Skeleton } from "../ui";
import { CreateMenuDialog } from "./components/CreateMenuDialog";
import { MenuCard } from "./components/MenuCard";
import { MenuDetail, MenuDetailSkeleton } from "./components/MenuDetail";
import { useMenus } from "./hooks/menuHooks";

const MenuList = ({ selected, onSelect }: { selected: MenuId | null; onSelect: (id: MenuId) => void }) => {
  const menus = useMenus();
  if (menus.length === 0)
    return (
      <div className="py-12 text-center">
        <p className="font-medium">No menus yet</p>
        <p className="text-sm text-muted-foreground">Create a menu for your next dinner party</p>
      </div>
    );
  return (
    <div className="flex flex-col gap-2">
      {menus.map((menu) => (
        <MenuCard key={menu.id} menu={menu} selected={menu.id === selected} onSelect={() => onSelect(menu.id)} />
      ))}
    </div>
  );
};

const listFallback = (
  <div className="flex flex-col gap-2">
    <Skeleton className="h-16" />
    <Skeleton className="h-16" />
  </div>
);

export const MenusPage = () => {
  const compact = useViewportClass() === "mobile";
  const [selected, setSelected] = useState<MenuId | null>(null);
  const clear = () => setSelected(null);
  const detail = selected && (
    <Suspense fallback={<MenuDetailSkeleton />}>
      <MenuDetail key={selected} menuId={selected} onClose={clear} />
    </Suspense>
  );

  if (compact)
    return (
      <div className="flex flex-col gap-3 px-3 pb-4 pt-[calc(var(--safe-top)+0.75rem)]">
        <header className="flex items-center justify-between">
          <h1 className="font-heading text-2xl">Menus</h1>
          <CreateMenuDialog onCreated={setSelected} />
        </header>
        <Suspense fallback={listFallback}>
          <MenuList selected={selected} onSelect={setSelected} />
        </Suspense>
        <Sheet open={selected !== null} onOpenChange={(open) => !open && clear()}>
          <SheetContent side="bottom" showCloseButton={false} className="h-[85svh] max-h-[85svh] gap-0 rounded-t-2xl p-0">
            <div aria-hidden className="mx-auto mt-2 h-1.5 w-10 shrink-0 rounded-full bg-muted-foreground/30" />
            <SheetTitle className="sr-only">Menu Details</SheetTitle>
            {detail}
          </SheetContent>
        </Sheet>
      </div>
    );

  return (
    <div className="flex h-full min-h-0">
      <aside className="flex w-72 shrink-0 flex-col gap-3 border-r px-3 pb-4 pt-[calc(var(--safe-top)+1rem)]">
        <header className="flex items-center justify-between">
          <h1 className="font-heading text-2xl">Menus</h1>
          <CreateMenuDialog onCreated={setSelected} />
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-0.5">
          <Suspense fallback={listFallback}>
            <MenuList selected={selected} onSelect={setSelected} />
          </Suspense>
        </div>
      </aside>
      <div className="min-w-0 flex-1 pt-[calc(var(--safe-top)+1rem)]">
        {detail || (
          <div className="flex h-full flex-col items-center justify-center text-center">
            <p className="font-medium">Select a menu to view</p>
            <p className="text-sm text-muted-foreground">or create a new one</p>
          </div>
        )}
      </div>
    </div>
  );
};
