import { MoreHorizontal } from "lucide-react";
import {
  Button, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger, cn,
} from "../../ui";

export interface GroceryListActions {
  readonly onRename: () => void;
  readonly onClearPurchased: () => void;
  readonly onClearAll: () => void;
  readonly onDelete: () => void;
}

/** The four list actions; none asks for confirmation. */
export const GroceryListOptionsMenu = ({ className, ...actions }: GroceryListActions & { readonly className?: string }) => (
  <DropdownMenu>
    <DropdownMenuTrigger asChild>
      <Button variant="ghost" size="icon-sm" aria-label="List options" className={cn(className)}>
        <MoreHorizontal />
      </Button>
    </DropdownMenuTrigger>
    <DropdownMenuContent align="end">
      <DropdownMenuItem onSelect={actions.onRename}>Rename list</DropdownMenuItem>
      <DropdownMenuItem onSelect={actions.onClearPurchased}>Clear purchased</DropdownMenuItem>
      <DropdownMenuSeparator />
      <DropdownMenuItem variant="destructive" onSelect={actions.onClearAll}>Clear all items</DropdownMenuItem>
      <DropdownMenuItem variant="destructive" onSelect={actions.onDelete}>Delete list</DropdownMenuItem>
    </DropdownMenuContent>
  </DropdownMenu>
);
