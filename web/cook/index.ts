export { splitMethodIntoSteps, type MethodStep } from "./steps/splitMethodIntoSteps";
export { detectStepTimers, formatTimerClock, type StepTimer } from "./steps/detectStepTimers";
export { segmentStep, type StepSegment } from "./steps/segmentStep";
export { orderIngredientsByFirstMention } from "./steps/orderIngredientsByFirstMention";
export { detectIngredientMentions, type IngredientMention, type StepIngredient } from "./mentions/detectIngredientMentions";
export { parseServingsCount, scaleIngredientLine, servingsRatio } from "./servings";
export {
  clearCookingState, loadCookingStep, loadInlineUnitsSetting, saveCookingState, saveInlineUnitsSetting,
} from "./cookingState";
export type { CookingTimer } from "./cookingTimers";
export { useCookingTimers } from "./hooks/useCookingTimers";
export { useScreenWakeLock } from "./hooks/useScreenWakeLock";
export { CookMode, type CookModeProps } from "./CookMode";
