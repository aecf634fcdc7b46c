import { PanelLeftIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useIsBelowDesktop } from "../data";
import { Button, cn, SidebarInset, SidebarProvider, useSidebar } from "../ui";
import { AppSidebar } from "./AppSidebar";
import { BottomTabBar } from "./BottomTabBar";
import { mainContentProps, SkipLink } from "./SkipLink";

// Content fades out under the top edge instead of being cut at it.
const topFade = "pointer-events-none z-30 bg-linear-to-b from-background via-background/60 to-transparent";

// Once the sidebar is hidden (Ctrl+B), this brings it back; the content leaves it a gutter.
const ShowSidebarButton = () => {
  const { setOpen } = useSidebar();
  return (
    <Button
      variant="ghost"
      size="icon"
      aria-label="Show sidebar"
      title="Show sidebar (Ctrl+B)"
      className="absolute top-[calc(var(--titlebar-height)+0.5rem)] left-2 z-40"
      onClick={() => setOpen(true)}
    >
      <PanelLeftIcon />
    </Button>
  );
};

const Content = ({ wide, children }: { readonly wide: boolean; readonly children?: ReactNode }) => {
  const hidden = useSidebar().state === "collapsed" && wide;
  return (
    <>
      {hidden && <ShowSidebarButton />}
      <div className={cn("min-h-0 flex-1 overflow-x-hidden overflow-y-auto", hidden && "pl-12")}>{children}</div>
    </>
  );
};

/**
 * Every screen's frame: a bottom tab bar below 1024 px, a sidebar from there.
 * Both frames hold the screen in the same place of one tree and one scrolling
 * element, so a window that crosses the width keeps the screen as it is: a
 * field mid-edit, cook mode's timers, an open dialog.
 */
export const PageLayout = ({ children }: { readonly children?: ReactNode }) => {
  const wide = !useIsBelowDesktop();
  return (
    <SidebarProvider
      data-frame={wide ? "sidebar" : "tab-bar"}
      className={wide ? "h-svh overflow-hidden" : "h-svh flex-col overflow-x-hidden"}
    >
      <SkipLink />
      {wide && <AppSidebar />}
      <SidebarInset {...mainContentProps} data-slot="page-layout" className="min-h-0 overflow-hidden outline-none">
        <div
          aria-hidden
          className={cn(
            topFade,
            wide ? "absolute inset-x-0 top-0 h-[calc(var(--titlebar-height)+0.5rem)]" : "fixed inset-x-0 top-0 h-[calc(var(--safe-top)+1rem)]",
          )}
        />
        <Content wide={wide}>{children}</Content>
      </SidebarInset>
      {!wide && <div aria-hidden className="h-[calc(4rem+env(safe-area-inset-bottom,0px))] shrink-0" />}
      {!wide && <BottomTabBar />}
    </SidebarProvider>
  );
};
