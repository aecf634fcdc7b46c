import type { CSSProperties } from "react";
import { Toaster } from "sonner";

// The toasts take the card's colours from the tokens and the page's own font.
const cardColours = {
  fontFamily: "inherit",
  "--normal-bg": "var(--card)",
  "--normal-text": "var(--card-foreground)",
  "--normal-border": "var(--border)",
} as CSSProperties;

export const AppToaster = () => (
  <Toaster
    position="bottom-right"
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
