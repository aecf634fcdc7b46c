import { useCategoryTree } from "../categories";
import { SidebarGroup, SidebarGroupLabel, SidebarMenu, SidebarSeparator } from "../ui";
import { SidebarCategoryItem } from "./SidebarCategoryItem";

export const SidebarCategories = () => {
  const roots = useCategoryTree();
  if (roots.length === 0) return null;
  return (
    <>
      <SidebarSeparator className="data-[orientation=horizontal]:w-auto" />
      <SidebarGroup>
        <SidebarGroupLabel className="text-xs font-medium tracking-wider text-muted-foreground uppercase">
          Categories
        </SidebarGroupLabel>
        <SidebarMenu>
          {roots.map((root) => (
            <SidebarCategoryItem key={root.id} category={root} depth={0} />
          ))}
        </SidebarMenu>
      </SidebarGroup>
    </>
  );
};
