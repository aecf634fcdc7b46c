export { PageLayout } from "./PageLayout";
export { scrollToTopEvent } from "./scrollToTop";
