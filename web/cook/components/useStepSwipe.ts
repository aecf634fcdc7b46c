import { useRef, type RefObject, type TouchEvent } from "react";
import { stepDragOutcome, stepDragShare } from "../cookModel";
import { placeDots } from "./StepDots";

const turnCurve = "cubic-bezier(0.32, 0.72, 0, 1)";

export const placeStrip = (strip: HTMLElement | null, step: number, share: number, animateMs: number) => {
  if (!strip) return;
  strip.style.transition = animateMs > 0 ? `transform ${animateMs}ms ${turnCurve}` : "none";
  strip.style.transform = `translateX(${(-step + share) * 100}%)`;
};

/** Sideways swipes turn pages; the strip and dots follow the finger without drawing the screen. */
export const useStepSwipe = (
  step: number,
  stepCount: number,
  area: RefObject<HTMLElement | null>,
  strip: RefObject<HTMLElement | null>,
  dots: RefObject<HTMLElement | null>,
  goTo: (step: number) => void,
) => {
  const touch = useRef({ x: 0, y: 0, width: 1, direction: "undecided" as "undecided" | "horizontal" | "vertical", share: 0 });

  const settle = (share: number) => {
    const outcome = share === 0 ? { step, durationMs: 120 } : stepDragOutcome(share, step, stepCount);
    placeStrip(strip.current, outcome.step, 0, outcome.durationMs);
    placeDots(dots.current, outcome.step, outcome.durationMs);
    if (outcome.step !== step) goTo(outcome.step);
  };

  return {
    onTouchStart: (event: TouchEvent) => {
      const point = event.touches[0]!;
      touch.current = { x: point.clientX, y: point.clientY, width: area.current?.clientWidth || 1, direction: "undecided", share: 0 };
    },
    onTouchMove: (event: TouchEvent) => {
      const current = touch.current;
      const point = event.touches[0]!;
      const dx = point.clientX - current.x;
      const dy = point.clientY - current.y;
      if (current.direction === "undecided" && Math.abs(dx) + Math.abs(dy) > 10) {
        current.direction = Math.abs(dx) > Math.abs(dy) ? "horizontal" : "vertical";
      }
      if (current.direction !== "horizontal") return;
      current.share = stepDragShare(dx, current.width, step, stepCount);
      placeStrip(strip.current, step, current.share, 0);
      placeDots(dots.current, step - current.share, 0);
    },
    onTouchEnd: () => {
      const { direction, share } = touch.current;
      touch.current.share = 0;
      settle(direction === "horizontal" ? share : 0);
    },
  };
};
