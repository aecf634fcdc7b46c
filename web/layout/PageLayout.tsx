import { PanelLeftIcon } from "lucide-react";
import type { ReactNode } from "react";
import { useIsBelowDesktop } from "../data";
import { Button, cn, SidebarInset, SidebarProvider, useSidebar } from "../ui";
import { AppSidebar } from "./AppSidebar";
import { BottomTabBar } from "./BottomTabBar";
import { mainContentProps, SkipLink } from "./SkipLink";

// Content fades out under the top edge instead of being cut at it.
const topFade = "pointer-events-none z-30 bg-linear-to-b from-background via-background/60 to-transparent";

const NarrowFrame = ({ children }: { readonly children?: ReactNode }) => (
  <div data-slot="page-layout" data-frame="tab-bar" className="flex h-svh flex-col overflow-x-hidden">
    <SkipLink />
    <div aria-hidden className={`${topFade} fixed inset-x-0 top-0 h-[calc(var(--safe-top)+1rem)]`} />
    <main {...mainContentProps} className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto outline-none">{children}</main>
    <div aria-hidden className="h-[calc(4rem+env(safe-area-inset-bottom,0px))] shrink-0" />
    <BottomTabBar />
  </div>
);

// Once the sidebar is hidden (Ctrl+B), this brings it back; the content leaves it a gutter.
const WideContent = ({ children }: { readonly children?: ReactNode }) => {
  const { state, setOpen } = useSidebar();
  const hidden = state === "collapsed";
  return (
    <>
      {hidden && (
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
      )}
      <div className={cn("min-h-0 flex-1 overflow-x-hidden overflow-y-auto", hidden && "pl-12")}>{children}</div>
    </>
  );
};

const WideFrame = ({ children }: { readonly children?: ReactNode }) => (
  <SidebarProvider data-frame="sidebar" className="h-svh overflow-hidden">
    <SkipLink />
    <AppSidebar />
    <SidebarInset {...mainContentProps} data-slot="page-layout" className="min-h-0 overflow-hidden outline-none">
      <div aria-hidden className={`${topFade} absolute inset-x-0 top-0 h-[calc(var(--titlebar-height)+0.5rem)]`} />
      <WideContent>{children}</WideContent>
    </SidebarInset>
  </SidebarProvider>
);

/** Every screen's frame: a bottom tab bar below 1024 px, a sidebar from there. */
export const PageLayout = ({ children }: { readonly children?: ReactNode }) =>
  useIsBelowDesktop() ? <NarrowFrame>{children}</NarrowFrame> : <WideFrame>{children}</WideFrame>;
