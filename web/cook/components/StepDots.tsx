import { forwardRef, useEffect, useRef, type KeyboardEvent } from "react";
import { dotLook } from "../cookModel";

interface StepDotsProps {
  readonly count: number;
  readonly current: number;
  readonly onGo: (step: number) => void;
  /** Names the dots' tabs and the step pages they show, as `${idBase}-tab-N` and `${idBase}-step-N`. */
  readonly idBase: string;
}

export const stepTabId = (idBase: string, index: number) => `${idBase}-tab-${index}`;
export const stepPageId = (idBase: string, index: number) => `${idBase}-step-${index}`;

/**
 * One Tab stop for all the dots, as a tab list: the arrow keys (heard by cook
 * mode for the whole window) and Home and End move between steps, and the
 * focus follows to the shown step's dot. Drawn from the step index; a swipe in
 * progress restyles the dots directly (see the step pager).
 */
export const StepDots = forwardRef<HTMLDivElement, StepDotsProps>(({ count, current, onGo, idBase }, ref) => {
  const list = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    const shown = list.current?.children[current];
    if (shown instanceof HTMLElement && list.current?.contains(document.activeElement) && document.activeElement !== shown) shown.focus();
  }, [current]);
  if (count <= 1) return null;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Home" && event.key !== "End") return;
    event.preventDefault();
    onGo(event.key === "Home" ? 0 : count - 1);
  };
  return (
    <div
      ref={(node) => {
        list.current = node;
        if (typeof ref === "function") ref(node);
        else if (ref) ref.current = node;
      }}
      role="tablist"
      aria-label="Steps"
      className="flex items-center justify-center gap-1.5 py-3"
      data-slot="step-dots"
      onKeyDown={onKeyDown}
    >
      {Array.from({ length: count }, (_, index) => {
        const look = dotLook(index, current);
        const shown = index === current;
        return (
          <button
            key={index}
            type="button"
            role="tab"
            id={stepTabId(idBase, index)}
            aria-controls={stepPageId(idBase, index)}
            aria-selected={shown}
            tabIndex={shown ? 0 : -1}
            aria-label={`Go to step ${index + 1}`}
            className="h-2 rounded-full bg-primary transition-[width,opacity] duration-300 ease-in-out outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background"
            style={{ width: look.width, opacity: look.opacity }}
            onClick={() => onGo(index)}
          />
        );
      })}
    </div>
  );
});
StepDots.displayName = "StepDots";

/** Restyles the dots for a fractional position without drawing the screen again. */
export const placeDots = (dots: HTMLElement | null, position: number, animateMs: number) => {
  if (!dots) return;
  [...dots.children].forEach((child, index) => {
    const element = child as HTMLElement;
    const look = dotLook(index, position);
    element.style.transitionDuration = `${animateMs}ms`;
    element.style.width = `${look.width}px`;
    element.style.opacity = String(look.opacity);
  });
};
