/**
 * Whether the sheet shows the description field. On a phone it is shown only for a
 * recipe that had a description when the sheet opened, so emptying it does not take the
 * field away mid-edit, or once text was typed into it (in a wider window, before it narrowed).
 */
export const descriptionShown = (phone: boolean, firstDescription: string | null | undefined, typed: string): boolean =>
  !phone || Boolean(firstDescription) || typed !== "";
