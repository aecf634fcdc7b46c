/** Where the cook was, kept for 4 hours so a reload or a quit resumes cooking there. */
export const cookingStateKey = "morvel-cooking-state";
export const inlineUnitsKey = "morvel-cooking-inline-units";
const cookingStateLifetimeMs = 14_400_000;

interface CookingState {
  readonly recipeId: string;
  readonly stepIndex: number;
  readonly timestamp: number;
}

const ignoringFailure = (write: () => void) => {
  try {
    write();
  } catch {
    // Storage full or unavailable: cooking goes on without it.
  }
};

export const saveCookingState = (recipeId: string, stepIndex: number, now = Date.now()): void =>
  ignoringFailure(() =>
    localStorage.setItem(cookingStateKey, JSON.stringify({ recipeId, stepIndex, timestamp: now } satisfies CookingState)));

export const clearCookingState = (): void => ignoringFailure(() => localStorage.removeItem(cookingStateKey));

/** Another recipe's step gives nothing and stays stored; an expired one is removed. */
export const loadCookingStep = (recipeId: string, now = Date.now()): number | undefined => {
  try {
    const text = localStorage.getItem(cookingStateKey);
    if (text === null) return undefined;
    const state = JSON.parse(text) as CookingState;
    if (state.recipeId !== recipeId) return undefined;
    if (now - state.timestamp > cookingStateLifetimeMs) {
      localStorage.removeItem(cookingStateKey);
      return undefined;
    }
    return typeof state.stepIndex === "number" ? state.stepIndex : undefined;
  } catch {
    return undefined;
  }
};

/** Quantities inside the steps are on unless the stored text is exactly "false". */
export const loadInlineUnitsSetting = (): boolean => {
  try {
    return localStorage.getItem(inlineUnitsKey) !== "false";
  } catch {
    return true;
  }
};

export const saveInlineUnitsSetting = (on: boolean): void =>
  ignoringFailure(() => localStorage.setItem(inlineUnitsKey, on ? "true" : "false"));
