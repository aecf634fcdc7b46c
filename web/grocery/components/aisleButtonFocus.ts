/**
 * The item whose aisle choice has just closed: its "Change aisle" button takes the
 * focus wherever the item is drawn next, since a new aisle moves it to another group.
 * The wish ends as soon as anything else takes the focus.
 */
let wanted: string | undefined;

const aisleButtonOf = (target: EventTarget | null) =>
  target instanceof Element ? target.closest("[data-aisle-button]")?.getAttribute("data-aisle-button") : undefined;

const forgetOnOtherFocus = (event: FocusEvent) => {
  if (aisleButtonOf(event.target) === wanted) return;
  wanted = undefined;
  document.removeEventListener("focusin", forgetOnOtherFocus);
};

export const wantAisleButtonFocus = (item: string) => {
  wanted = item;
  document.addEventListener("focusin", forgetOnOtherFocus);
};

export const aisleButtonFocusWanted = (item: string) => wanted === item;
