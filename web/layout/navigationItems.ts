import {
  BookOpenIcon,
  CalendarDaysIcon,
  NewspaperIcon,
  SettingsIcon,
  ShoppingCartIcon,
  UtensilsCrossedIcon,
  type LucideIcon,
} from "lucide-react";

export interface NavigationItem {
  readonly label: string;
  readonly path: string;
  readonly icon: LucideIcon;
}

const recipes = { label: "Recipes", path: "/recipes", icon: BookOpenIcon };
const groceries = { label: "Groceries", path: "/groceries", icon: ShoppingCartIcon };
const mealPlans = { label: "Meal Plans", path: "/mealplans", icon: CalendarDaysIcon };
const menus = { label: "Menus", path: "/menus", icon: UtensilsCrossedIcon };
const magazines = { label: "Magazines", path: "/magazines", icon: NewspaperIcon };
const settings = { label: "Settings", path: "/settings", icon: SettingsIcon };

/** The tab bar's cells before "More". */
export const primaryNavigationItems: ReadonlyArray<NavigationItem> = [recipes, groceries, { ...mealPlans, label: "Plans" }];
export const moreNavigationItems: ReadonlyArray<NavigationItem> = [menus, magazines];
/** What the "More" sheet holds. */
export const moreSheetItems: ReadonlyArray<NavigationItem> = [...moreNavigationItems, settings];
export const sidebarNavigationItems: ReadonlyArray<NavigationItem> = [recipes, groceries, mealPlans, menus, magazines, settings];

/** The query is not part of it: "/recipes?category=x" is still the recipes. */
export const isActivePath = (currentPath: string, itemPath: string): boolean => currentPath === itemPath;
