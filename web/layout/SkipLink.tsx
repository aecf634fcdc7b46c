const mainContentId = "main-content";

const tabbable =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [contenteditable="true"], [tabindex]:not([tabindex="-1"])';

/** The screen's first control a Tab would reach, or the main content itself when it has none. */
const focusMainContent = () => {
  const main = document.getElementById(mainContentId);
  if (!main) return;
  const first = [...main.querySelectorAll<HTMLElement>(tabbable)].find(
    (element) => element.tabIndex >= 0 && !element.closest("[inert]") && element.checkVisibility(),
  );
  (first ?? main).focus();
};

/** Props that make an element the target of the skip link. */
export const mainContentProps = { id: mainContentId, tabIndex: -1 } as const;

/**
 * The first stop of Tab on every screen, shown only while focused: it passes
 * over the navigation to the screen's own first control.
 */
export const SkipLink = () => (
  <a
    href={`#${mainContentId}`}
    // The route may live in the address's fragment: the link moves the focus only.
    onClick={(event) => {
      event.preventDefault();
      focusMainContent();
    }}
    className="fixed top-[calc(var(--safe-top)+0.5rem)] left-2 z-50 -translate-y-[calc(100%+var(--safe-top)+1rem)] rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground outline-none focus:translate-y-0 focus:shadow-lg focus-visible:ring-[3px] focus-visible:ring-ring/50"
  >
    Skip to main content
  </a>
);
