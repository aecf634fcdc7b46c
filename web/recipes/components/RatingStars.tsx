import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type PointerEvent } from "react";
import { iconRowImage, joinClasses, tokenColour, type IconPaint } from "../../ui";
import { clampRating, ratingAtKey, ratingAtPointer, ratingOverlayWidth, ratingToCommit, type StarBox } from "../library/ratingValue";

interface RatingStarsProps {
  /** 0 to 10, two per star. */
  readonly rating: number;
  /** Without it the stars are read-only. */
  readonly onChange?: (rating: number) => void;
  readonly size?: "sm" | "md";
}

const looks = {
  sm: { icon: 16, width: 100, row: "w-[100px]", label: "text-xs" },
  md: { icon: 24, width: 200, row: "w-[200px]", label: "text-sm" },
} as const;

const starIndices = [0, 1, 2, 3, 4];

// Five stars are one element with a picture of the row as its background,
// instead of ten icons per card: a grid scrolling through thousands of cards
// mounts a row of cards every few frames. The stars sit edge to edge across
// the row's fixed width, as `starBoxes` below assumes.
const starPath =
  "M11.525 2.295a.53.53 0 0 1 .95 0l2.31 4.679a2.123 2.123 0 0 0 1.595 1.16l5.166.756a.53.53 0 0 1 .294.904l-3.736 3.638a2.123 2.123 0 0 0-.611 1.878l.882 5.14a.53.53 0 0 1-.771.56l-4.618-2.428a2.122 2.122 0 0 0-1.973 0L6.396 21.01a.53.53 0 0 1-.77-.56l.881-5.139a2.122 2.122 0 0 0-.611-1.879L2.16 9.795a.53.53 0 0 1 .294-.906l5.165-.755a2.122 2.122 0 0 0 1.597-1.16z";
// The rows' pictures live in one stylesheet, not in each card's inline style:
// a data URL is parsed again for every element that sets it.
const starRowRule = (name: string, icon: IconPaint, size: keyof typeof looks) => {
  const { icon: iconSize, width } = looks[size];
  const places = starBoxes[size].map(({ left }) => ({ left, size: iconSize }));
  return `.${name}{height:${iconSize}px;background:${iconRowImage(icon, places, width, iconSize)} 0 0/${width}px ${iconSize}px no-repeat}`;
};
const starRows = {
  sm: { outline: "rating-stars-outline-sm", filled: "rating-stars-filled-sm" },
  md: { outline: "rating-stars-outline-md", filled: "rating-stars-filled-md" },
};
let starRowsCss: string | undefined;
const starRowsRules = () => {
  const outline: IconPaint = { paths: [starPath], stroke: tokenColour("--border"), strokeWidth: 1.5 };
  const primary = tokenColour("--primary");
  const filled: IconPaint = { paths: [starPath], fill: primary, stroke: primary, strokeWidth: 1.5 };
  return [
    starRowRule(starRows.sm.outline, outline, "sm"),
    starRowRule(starRows.sm.filled, filled, "sm"),
    starRowRule(starRows.md.outline, outline, "md"),
    starRowRule(starRows.md.filled, filled, "md"),
  ].join("");
};
/** Outlines in the border colour, filled stars in the primary colour; made at the first draw, once the theme is loaded. */
const starRowsStyle = (): string => (starRowsCss ??= starRowsRules());

/**
 * The stars are spread over the row edge to edge, so the row's width gives
 * every star's place; the row's width is fixed, so nothing is measured (a
 * measurement per card would cost every card in a scrolling grid a layout).
 */
const starBoxesFor = (rowWidth: number, icon: number): StarBox[] =>
  starIndices.map((i) => ({ left: (i * (rowWidth - icon)) / 4, width: icon }));
const starBoxes = { sm: starBoxesFor(looks.sm.width, looks.sm.icon), md: starBoxesFor(looks.md.width, looks.md.icon) };

interface Preview {
  readonly value: number;
  readonly dragging: boolean;
}

/** Five stars for a rating of 0 to 10 in half stars; a click or a drag sets it. */
export function RatingStars({ rating, onChange, size = "md" }: RatingStarsProps) {
  const look = looks[size];
  const rowRef = useRef<HTMLDivElement>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  // A release already committed; the click that follows it must not commit again.
  const committedByRelease = useRef(false);
  // A value set by a key shows until the stored rating has caught up with it, so
  // keys pressed in quick succession each step from the last one.
  const [keyed, setKeyed] = useState<number | null>(null);
  useEffect(() => {
    if (keyed !== null && clampRating(rating) === keyed) setKeyed(null);
  }, [rating, keyed]);

  const shown = preview?.value ?? keyed ?? clampRating(rating);
  const overlayWidth = ratingOverlayWidth(shown, starBoxes[size]);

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
        onKeyDown: (event: KeyboardEvent) => {
          const current = keyed ?? clampRating(rating);
          const next = ratingAtKey(event.key, current);
          if (next === undefined) return;
          event.preventDefault();
          if (next === current) return;
          setKeyed(next);
          onChange(next);
        },
        onBlur: () => setKeyed(null),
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
      {/* React puts one copy in the document's head, however many stars are drawn. */}
      <style href="rating-stars" precedence="default">
        {starRowsStyle()}
      </style>
      {/* The row shows the outlines; the overlay, as wide as the rating, the filled stars over them. */}
      <div
        ref={rowRef}
        className={joinClasses(
          "relative shrink-0",
          look.row,
          starRows[size].outline,
          editable && "cursor-pointer touch-none rounded-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
        )}
        role={editable ? "slider" : "img"}
        tabIndex={editable ? 0 : undefined}
        aria-label={editable ? "Rating" : `Rating ${shown} out of 10`}
        aria-valuemin={editable ? 0 : undefined}
        aria-valuemax={editable ? 10 : undefined}
        aria-valuenow={editable ? shown : undefined}
        aria-valuetext={editable ? `${shown} out of 10` : undefined}
        {...handlers}
      >
        <div
          className={joinClasses("pointer-events-none absolute inset-y-0 left-0", starRows[size].filled, preview && !preview.dragging && "opacity-70")}
          style={{ width: overlayWidth }}
          aria-hidden
        />
      </div>
      <span className={joinClasses("tabular-nums text-muted-foreground", look.label)}>{`${shown}/10`}</span>
    </div>
  );
}
