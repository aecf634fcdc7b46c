export { MealPlansPage } from "./MealPlansPage";
export { MenusPage } from "./MenusPage";
export { ScheduleMealDialog } from "./components/ScheduleMealDialog";
export * from "./hooks/mealPlanHooks";
export * from "./hooks/menuHooks";
