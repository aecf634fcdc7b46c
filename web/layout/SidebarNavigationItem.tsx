import type { LucideIcon } from "lucide-react";
import { Link } from "react-router";
import { SidebarMenuButton, SidebarMenuItem } from "../ui";

interface SidebarNavigationItemProps {
  readonly icon: LucideIcon;
  readonly label: string;
  readonly path: string;
  readonly active: boolean;
}

export const SidebarNavigationItem = ({ icon: Icon, label, path, active }: SidebarNavigationItemProps) => (
  <SidebarMenuItem>
    <SidebarMenuButton asChild isActive={active} className="[&>svg]:size-5">
      <Link to={path} aria-current={active ? "page" : undefined}>
        <Icon aria-hidden />
        <span>{label}</span>
      </Link>
    </SidebarMenuButton>
  </SidebarMenuItem>
);
