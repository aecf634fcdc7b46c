import { useRef, type RefObject, type TouchEvent } from "react";
import { edgeSwipeCloses, edgeSwipeStartPx } from "../cookModel";

/** A drag from the left edge slides cook mode away, as a back gesture does. */
export const useEdgeSwipe = (panel: RefObject<HTMLElement | null>, onClose: () => void) => {
  const touch = useRef({ x: 0, y: 0, at: 0, edge: false, vertical: false, dragging: false, shift: 0 });
  const move = (shift: number, transition: string) => {
    if (!panel.current) return;
    panel.current.style.transition = transition;
    panel.current.style.transform = shift ? `translateX(${shift}px)` : "";
  };
  return {
    onTouchStart: (event: TouchEvent) => {
      event.stopPropagation();
      const point = event.touches[0]!;
      const left = panel.current?.getBoundingClientRect().left ?? 0;
      touch.current = {
        x: point.clientX, y: point.clientY, at: Date.now(), edge: point.clientX - left < edgeSwipeStartPx,
        vertical: false, dragging: false, shift: 0,
      };
    },
    onTouchMove: (event: TouchEvent) => {
      event.stopPropagation();
      const current = touch.current;
      if (!current.edge || current.vertical) return;
      const point = event.touches[0]!;
      const dx = point.clientX - current.x;
      const dy = point.clientY - current.y;
      if (!current.dragging && Math.abs(dy) > Math.abs(dx) && Math.abs(dy) > 10) {
        current.vertical = true;
        return;
      }
      if (dx > 5) current.dragging = true;
      if (current.dragging && dx > 5) {
        current.shift = Math.max(0, dx);
        move(current.shift, "none");
      }
    },
    onTouchEnd: (event: TouchEvent) => {
      event.stopPropagation();
      const current = touch.current;
      if (!current.dragging) return;
      if (edgeSwipeCloses(current.shift, Date.now() - current.at)) {
        move(window.innerWidth, "transform 250ms ease-out");
        setTimeout(onClose, 200);
      } else move(0, "transform 250ms ease-out");
    },
  };
};
