import { useEffect, useRef, useState, type ReactNode, type TouchEvent } from "react";
import { cn } from "./utils";
import { swipeDirection, swipeOffset, swipeOpensRow, type SwipeDirection } from "./swipeGesture";

interface SwipeAction {
  readonly key: string;
  /** Shown under the icon and read as the button's name. */
  readonly label: string;
  readonly color: string;
  readonly icon: ReactNode;
  readonly onClick: () => void;
}

interface SwipeActionsRowProps {
  readonly children: ReactNode;
  readonly actions: ReadonlyArray<SwipeAction>;
  readonly actionWidth?: number;
  readonly enabled?: boolean;
  readonly className?: string;
}

interface Gesture {
  readonly x: number;
  readonly y: number;
  readonly at: number;
  direction: SwipeDirection;
  offset: number;
}

/** A row that shows its action buttons when swiped to the left on a touch screen. */
export const SwipeActionsRow = ({
  children, actions, actionWidth = 72, enabled = true, className = "rounded-lg",
}: SwipeActionsRowProps) => {
  const width = actions.length * actionWidth;
  const [open, setOpen] = useState(false);
  const [offset, setOffset] = useState<number | null>(null);
  const gesture = useRef<Gesture | null>(null);
  const row = useRef<HTMLDivElement>(null);

  // An open row closes at the first touch anywhere else.
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: globalThis.TouchEvent) => {
      if (!row.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("touchstart", closeOutside, { passive: true });
    return () => document.removeEventListener("touchstart", closeOutside);
  }, [open]);

  if (!enabled || actions.length === 0) return <>{children}</>;

  const onTouchStart = (event: TouchEvent) => {
    const touch = event.touches[0]!;
    gesture.current = { x: touch.clientX, y: touch.clientY, at: Date.now(), direction: "undecided", offset: open ? -width : 0 };
  };
  const onTouchMove = (event: TouchEvent) => {
    const current = gesture.current;
    if (!current || current.direction === "vertical") return;
    const touch = event.touches[0]!;
    const dx = touch.clientX - current.x;
    if (current.direction === "undecided") current.direction = swipeDirection(dx, touch.clientY - current.y);
    if (current.direction !== "horizontal") return;
    current.offset = swipeOffset(open, dx, width);
    setOffset(current.offset);
  };
  const onTouchEnd = (event: TouchEvent) => {
    const current = gesture.current;
    gesture.current = null;
    if (!current || current.direction !== "horizontal") return;
    const dx = (event.changedTouches[0]?.clientX ?? current.x) - current.x;
    setOpen(swipeOpensRow(dx, Date.now() - current.at, current.offset, width));
    setOffset(null);
  };

  const shown = offset ?? (open ? -width : 0);
  return (
    <div ref={row} data-slot="swipe-row" data-state={open ? "open" : "closed"} className={cn("relative overflow-hidden", className)}>
      <div className="absolute inset-y-0 right-0 flex" style={{ width }}>
        {actions.map((action) => (
          <button
            key={action.key}
            type="button"
            aria-label={action.label}
            tabIndex={open ? 0 : -1}
            className="flex h-full flex-col items-center justify-center gap-1 text-xs text-white"
            style={{ width: actionWidth, background: action.color }}
            onClick={() => {
              action.onClick();
              setOpen(false);
            }}
          >
            {action.icon}
            <span>{action.label}</span>
          </button>
        ))}
      </div>
      <div
        className={cn("relative bg-background", offset === null && "transition-transform duration-200 ease-out")}
        style={{ transform: `translateX(${shown}px)` }}
        onTouchStart={onTouchStart}
        onTouchMove={onTouchMove}
        onTouchEnd={onTouchEnd}
      >
        {children}
      </div>
    </div>
  );
};
