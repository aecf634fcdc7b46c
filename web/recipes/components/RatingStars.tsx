import { useEffect, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { Star } from "lucide-react";
import { cn } from "../../ui";
import { clampRating, ratingAtPointer, ratingOverlayWidth, ratingToCommit, type StarBox } from "../library/ratingValue";

export interface RatingStarsProps {
  /** 0 to 10, two per star. */
  readonly rating: number;
  /** Without it the stars are read-only. */
  readonly onChange?: (rating: number) => void;
  readonly size?: "sm" | "md";
}

const looks = {
  sm: { icon: 16, row: "w-[100px]", label: "text-xs" },
  md: { icon: 24, row: "w-[200px]", label: "text-sm" },
} as const;

const starIndices = [0, 1, 2, 3, 4];

/** The stars are spread over the row edge to edge, so the row's width gives every star's place. */
const starBoxes = (rowWidth: number, icon: number): StarBox[] =>
  starIndices.map((i) => ({ left: (i * (rowWidth - icon)) / 4, width: icon }));

interface Preview {
  readonly value: number;
  readonly dragging: boolean;
}

/** Five stars for a rating of 0 to 10 in half stars; a click or a drag sets it. */
export function RatingStars({ rating, onChange, size = "md" }: RatingStarsProps) {
  const look = looks[size];
  const rowRef = useRef<HTMLDivElement>(null);
  const [rowWidth, setRowWidth] = useState(0);
  const [preview, setPreview] = useState<Preview | null>(null);
  // A release already committed; the click that follows it must not commit again.
  const committedByRelease = useRef(false);

  useEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    // Measured by the observer, after layout, so a screen full of cards never forces one.
    const observer = new ResizeObserver(([entry]) => entry && setRowWidth(entry.contentRect.width));
    observer.observe(row);
    return () => observer.disconnect();
  }, []);

  const shown = preview?.value ?? clampRating(rating);
  const overlayWidth = ratingOverlayWidth(shown, starBoxes(rowWidth, look.icon));

  const valueAt = (event: { clientX: number }) => {
    const box = rowRef.current!.getBoundingClientRect();
    return ratingAtPointer(event.clientX, box.left, box.width);
  };
  const commit = (value: number) => onChange?.(ratingToCommit(value, rating));

  const editable = onChange !== undefined;
  const handlers = editable
    ? {
        onPointerMove: (event: PointerEvent) => {
          if (event.pointerType !== "mouse" && !preview?.dragging) return;
          setPreview({ value: valueAt(event), dragging: preview?.dragging ?? false });
        },
        onPointerDown: (event: PointerEvent) => {
          event.currentTarget.setPointerCapture?.(event.pointerId);
          setPreview({ value: valueAt(event), dragging: true });
        },
        onPointerUp: (event: PointerEvent) => {
          if (!preview?.dragging) return;
          const value = valueAt(event);
          setPreview(null);
          committedByRelease.current = true;
          commit(value);
        },
        onPointerCancel: () => {
          if (!preview?.dragging) return;
          setPreview(null);
          committedByRelease.current = true;
          commit(preview.value);
        },
        onPointerLeave: () => {
          if (!preview?.dragging) setPreview(null);
        },
        onClick: (event: MouseEvent) => {
          event.stopPropagation();
          if (committedByRelease.current) {
            committedByRelease.current = false;
            return;
          }
          commit(valueAt(event));
        },
      }
    : {};

  return (
    <div className="inline-flex items-center gap-2" data-slot="rating-stars">
      <div
        ref={rowRef}
        className={cn("relative flex shrink-0 justify-between", look.row, editable && "cursor-pointer touch-none")}
        role={editable ? "slider" : "img"}
        aria-label={editable ? "Rating" : `Rating ${shown} out of 10`}
        aria-valuemin={editable ? 0 : undefined}
        aria-valuemax={editable ? 10 : undefined}
        aria-valuenow={editable ? shown : undefined}
        {...handlers}
      >
        {starIndices.map((i) => (
          <Star key={i} size={look.icon} className="text-border" strokeWidth={1.5} />
        ))}
        <div
          className={cn("pointer-events-none absolute inset-y-0 left-0 overflow-hidden", preview && !preview.dragging && "opacity-70")}
          style={{ width: overlayWidth }}
          aria-hidden
        >
          <div className={cn("flex justify-between", look.row)}>
            {starIndices.map((i) => (
              <Star key={i} size={look.icon} className="fill-primary text-primary" strokeWidth={1.5} />
            ))}
          </div>
        </div>
      </div>
      <span className={cn("tabular-nums text-muted-foreground", look.label)}>{shown}/10</span>
    </div>
  );
}
