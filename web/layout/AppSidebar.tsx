import { Suspense } from "react";
import { useLocation } from "react-router";
import {
  Sidebar,
  SidebarContent,
  SidebarGroup,
  SidebarHeader,
  SidebarMenu,
  SidebarSeparator,
} from "../ui";
import { AddRecipeButton } from "./AddRecipeButton";
import { isActivePath, sidebarNavigationItems } from "./navigationItems";
import { SidebarCategories } from "./SidebarCategories";
import { SidebarNavigationItem } from "./SidebarNavigationItem";

export const AppSidebar = () => {
  const { pathname } = useLocation();
  return (
    <Sidebar role="navigation" aria-label="Sidebar">
      <SidebarHeader className="px-4 pt-[calc(0.5rem+var(--safe-top))]">
        <div className="font-heading text-2xl font-bold text-primary">Morvel</div>
        <p className="text-sm text-muted-foreground">Your personal recipe book</p>
      </SidebarHeader>
      <SidebarContent>
        <SidebarGroup>
          <SidebarMenu>
            {sidebarNavigationItems.map((item) => (
              <SidebarNavigationItem key={item.path} {...item} active={isActivePath(pathname, item.path)} />
            ))}
          </SidebarMenu>
        </SidebarGroup>
        <SidebarSeparator className="data-[orientation=horizontal]:w-auto" />
        <SidebarGroup>
          <AddRecipeButton />
        </SidebarGroup>
        {/* The categories arrive with the store's first answer; the rest need not wait. */}
        <Suspense fallback={null}>
          <SidebarCategories />
        </Suspense>
      </SidebarContent>
    </Sidebar>
  );
};
