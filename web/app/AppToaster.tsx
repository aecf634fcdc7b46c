import type { CSSProperties } from "react";
import { Toaster } from "sonner";
import { useIsBelowDesktop } from "../data";
import { tabBarHeight } from "../layout";

// The toasts take the card's colours from the tokens and the page's own font.
const cardColours = {
  fontFamily: "inherit",
  "--normal-bg": "var(--card)",
  "--normal-text": "var(--card-foreground)",
  "--normal-border": "var(--border)",
} as CSSProperties;

// Where the tab bar is shown, toasts stand above it, never over it: a toast takes the
// taps meant for the tabs, and one held under the pointer stays. The same gaps as the
// toaster's own from the window's edge (16 px on phones, 24 px wider).
const aboveTabBar = (gap: string) => ({ bottom: `calc(${tabBarHeight} + ${gap})` });

export const AppToaster = () => (
  <Toaster
    position="bottom-right"
    {...(useIsBelowDesktop() ? { offset: aboveTabBar("24px"), mobileOffset: aboveTabBar("16px") } : {})}
    style={cardColours}
    toastOptions={{
      classNames: {
        toast: "bg-card text-card-foreground border-border shadow-lg",
        description: "text-muted-foreground",
        actionButton: "bg-primary text-primary-foreground",
        cancelButton: "bg-muted text-muted-foreground",
      },
    }}
  />
);
