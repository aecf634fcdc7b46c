import { useState, type MouseEvent } from "react";
import { EllipsisIcon } from "lucide-react";
import { Link, useLocation } from "react-router";
import { Sheet, SheetContent, SheetTitle, cn } from "../ui";
import { isActivePath, moreNavigationItems, moreSheetItems, primaryNavigationItems, type NavigationItem } from "./navigationItems";
import { sendScrollToTop } from "./scrollToTop";

/** The height the tab bar takes at the bottom of the window, its safe-area padding included. */
export const tabBarHeight = "calc(4rem + env(safe-area-inset-bottom, 0px))";

const cellClassName = "flex flex-1 flex-col items-center justify-center gap-1 text-xs font-medium";
const tint = (active: boolean) => (active ? "text-primary" : "text-muted-foreground");

const TabCell = ({ item, active }: { readonly item: NavigationItem; readonly active: boolean }) => {
  // The current tab again does not navigate: it brings the list back to its top.
  const onClick = (event: MouseEvent) => {
    if (!active) return;
    event.preventDefault();
    sendScrollToTop();
  };
  return (
    <Link to={item.path} onClick={onClick} aria-current={active ? "page" : undefined} className={cn(cellClassName, tint(active))}>
      <item.icon className="size-6" aria-hidden />
      <span>{item.label}</span>
    </Link>
  );
};

const MoreSheet = ({ open, onOpenChange, pathname }: { readonly open: boolean; readonly onOpenChange: (open: boolean) => void; readonly pathname: string }) => (
  <Sheet open={open} onOpenChange={onOpenChange}>
    <SheetContent side="bottom" showCloseButton={false} className="rounded-t-xl" aria-describedby={undefined}>
      <SheetTitle className="sr-only">More</SheetTitle>
      <nav className="grid grid-cols-3 gap-2 p-4 pb-6">
        {moreSheetItems.map((item) => {
          const active = isActivePath(pathname, item.path);
          return (
            <Link
              key={item.path}
              to={item.path}
              onClick={() => onOpenChange(false)}
              aria-current={active ? "page" : undefined}
              className={cn(
                "flex flex-col items-center gap-2 rounded-lg p-3 text-sm",
                active ? "bg-primary/10 text-primary" : "text-foreground hover:bg-muted",
              )}
            >
              <item.icon className="size-8" aria-hidden />
              <span>{item.label}</span>
            </Link>
          );
        })}
      </nav>
    </SheetContent>
  </Sheet>
);

export const BottomTabBar = () => {
  const { pathname } = useLocation();
  const [moreOpen, setMoreOpen] = useState(false);
  const moreActive = moreNavigationItems.some((item) => isActivePath(pathname, item.path));
  return (
    <nav aria-label="Main" className="safe-area-bottom fixed inset-x-0 bottom-0 z-40 border-t bg-background">
      <div className="flex h-16">
        {primaryNavigationItems.map((item) => (
          <TabCell key={item.path} item={item} active={isActivePath(pathname, item.path)} />
        ))}
        <button type="button" onClick={() => setMoreOpen(true)} className={cn(cellClassName, tint(moreActive))}>
          <EllipsisIcon className="size-6" aria-hidden />
          <span>More</span>
        </button>
      </div>
      <MoreSheet open={moreOpen} onOpenChange={setMoreOpen} pathname={pathname} />
    </nav>
  );
};
