import { useEffect, useRef, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { toast } from "sonner";
import { restoreFromMnemonic } from "../data";
import { desktopBridge, isDesktopShell } from "../shell";
import { routeDeepLink } from "./deepLinks";
import { syncLinkMnemonic, withoutSyncFragment, withoutSyncSecret } from "./mnemonicLink";

export const deepLinkEvent = "deep-link://new-url";
export const syncLinkQuestion =
  "A sync link was detected. Would you like to sync your data with this device? This will replace your current data.";

const addressesOf = (message: { payload?: unknown }): string[] => {
  const payload = message.payload;
  return Array.isArray(payload) ? payload.filter((item): item is string => typeof item === "string") : [];
};

/**
 * Follows `morvel:` links in the desktop shell. The subscription is renewed
 * whenever the path changes, the old one removed before the new one is asked for.
 */
const useDeepLinks = (pathname: string) => {
  const navigate = useNavigate();
  const previousRemoved = useRef<Promise<unknown>>(Promise.resolve());
  useEffect(() => {
    const bridge = desktopBridge();
    if (!isDesktopShell() || !bridge) return;
    // A declined sync link leaves the cook where they were.
    const onLinks = (message: { payload?: unknown }) => {
      for (const address of addressesOf(message)) routeDeepLink(address, navigate, (words) => askToSync(words, () => {}));
    };
    const subscribed = previousRemoved.current.then(() => bridge.listen(deepLinkEvent, onLinks)).catch(() => undefined);
    return () => {
      previousRemoved.current = subscribed
        .then((id) => (id === undefined ? undefined : bridge.unlisten(deepLinkEvent, id)))
        .catch(() => undefined);
    };
  }, [pathname, navigate]);
};

const firstPaint = "first-contentful-paint";

/**
 * Runs `ask` once the page has drawn something and then what it shows now. A
 * question blocks the page, which, when a link started the program, would
 * otherwise stand blank behind it: the window draws nothing for a while after
 * the page has started.
 */
const afterPagePainted = (ask: () => void) => {
  const afterNextFrame = () => requestAnimationFrame(() => setTimeout(ask, 0));
  const measured = typeof PerformanceObserver !== "undefined" && PerformanceObserver.supportedEntryTypes?.includes("paint");
  if (!measured || performance.getEntriesByName(firstPaint).length > 0) return afterNextFrame();
  const observer = new PerformanceObserver((entries) => {
    if (entries.getEntriesByName(firstPaint).length === 0) return;
    observer.disconnect();
    afterNextFrame();
  });
  observer.observe({ type: "paint", buffered: true });
};

/** Asks over what the page shows whether to sync with the owner of `mnemonic`. */
const askToSync = (mnemonic: string, declined: () => void) =>
  afterPagePainted(() => {
    if (window.confirm(syncLinkQuestion)) {
      void restoreFromMnemonic(mnemonic);
      toast.success("Syncing data...");
    } else {
      declined();
    }
  });

/**
 * A sync link in the address carries the owner's whole secret: it leaves
 * the address at once, before the user is asked, so it stays in no history
 * entry.
 */
const useSyncLinks = () => {
  const location = useLocation();
  const navigate = useNavigate();
  const handled = useRef<string | undefined>(undefined);
  const { pathname, search, hash } = location;
  useEffect(() => {
    const mnemonic = syncLinkMnemonic({ search, hash });
    if (mnemonic === undefined || handled.current === mnemonic) return;
    handled.current = mnemonic;
    navigate(
      { pathname: pathname === "/sync" ? "/settings" : pathname, search: withoutSyncSecret(search), hash: withoutSyncFragment(hash) },
      { replace: true },
    );
    askToSync(mnemonic, () => navigate("/recipes", { replace: true }));
  }, [pathname, search, hash, navigate]);
};

export const DeepLinkHandler = ({ children }: { readonly children?: ReactNode }) => {
  const { pathname } = useLocation();
  useDeepLinks(pathname);
  useSyncLinks();
  return children;
};
