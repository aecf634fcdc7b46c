export { PageLayout } from "./PageLayout";
export { AppSidebar } from "./AppSidebar";
export { BottomTabBar } from "./BottomTabBar";
export { SidebarCategories } from "./SidebarCategories";
export { SidebarNavigationItem } from "./SidebarNavigationItem";
export { SidebarCategoryItem } from "./SidebarCategoryItem";
export { scrollToTopEvent } from "./scrollToTop";
export {
  primaryNavigationItems,
  moreNavigationItems,
  sidebarNavigationItems,
  type NavigationItem,
} from "./navigationItems";
