import { forwardRef } from "react";
import { dotLook } from "../cookModel";

interface StepDotsProps {
  readonly count: number;
  readonly current: number;
  readonly onGo: (step: number) => void;
}

/** Drawn from the step index; a swipe in progress restyles the dots directly (see the step pager). */
export const StepDots = forwardRef<HTMLDivElement, StepDotsProps>(({ count, current, onGo }, ref) => {
  if (count <= 1) return null;
  return (
    <div ref={ref} className="flex items-center justify-center gap-1.5 py-3" data-slot="step-dots">
      {Array.from({ length: count }, (_, index) => {
        const look = dotLook(index, current);
        return (
          <button
            key={index}
            type="button"
            aria-label={`Go to step ${index + 1}`}
            aria-current={index === current ? "step" : undefined}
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
