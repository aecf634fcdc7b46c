import { TagIcon } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import type { CategoryNode } from "../categories";
import { SidebarMenuButton, SidebarMenuItem, cn } from "../ui";
import { chooseCategoryTarget, isActiveCategory } from "./recipeLinks";

interface SidebarCategoryItemProps {
  readonly category: CategoryNode;
  readonly depth: number;
}

/** The entry and, right after it, its children's entries, depth first. */
export const SidebarCategoryItem = ({ category, depth }: SidebarCategoryItemProps) => {
  const location = useLocation();
  const navigate = useNavigate();
  const active = isActiveCategory(location, category.id);
  return (
    <>
      <SidebarMenuItem>
        <SidebarMenuButton
          isActive={active}
          data-category-depth={depth}
          className={cn(depth > 0 && "pl-8")}
          onClick={() => navigate(chooseCategoryTarget(location, category.id))}
        >
          <TagIcon aria-hidden />
          <span>{category.name}</span>
        </SidebarMenuButton>
      </SidebarMenuItem>
      {category.children.map((child) => (
        <SidebarCategoryItem key={child.id} category={child} depth={depth + 1} />
      ))}
    </>
  );
};
