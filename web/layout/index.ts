export { PageLayout } from "./PageLayout";
export { scrollToTopEvent } from "./scrollToTop";
export { tabBarHeight } from "./BottomTabBar";
