export { cn, joinClasses } from "./utils";
export { tokenColour, iconRowImage, type IconPaint, type IconPlacement } from "./tokenImage";
export { Button, buttonVariants, type ButtonProps } from "./Button";
export { Input, inputClassName } from "./Input";
export { useFieldProblem } from "./FieldProblem";
export { Textarea, AutosizeTextarea } from "./Textarea";
export { Badge, badgeVariants, type BadgeProps } from "./Badge";
export { Label } from "./Label";
export { Separator } from "./Separator";
export {
  Dialog,
  DialogTrigger,
  DialogPortal,
  DialogClose,
  DialogOverlay,
  DialogContent,
  DialogSurface,
  DialogHeader,
  DialogFooter,
  DialogTitle,
  DialogDescription,
  type DialogContentProps,
} from "./Dialog";
export {
  Sheet,
  SheetTrigger,
  SheetClose,
  SheetOverlay,
  SheetContent,
  SheetHeader,
  SheetFooter,
  SheetTitle,
  SheetDescription,
  type SheetContentProps,
  type SheetSide,
} from "./Sheet";
export { TooltipProvider, Tooltip, TooltipTrigger, TooltipContent } from "./Tooltip";
export {
  SidebarProvider,
  useSidebar,
  isSidebarShortcut,
  SIDEBAR_WIDTH,
  type SidebarProviderProps,
  type SidebarContextValue,
  type SidebarState,
} from "./sidebar/SidebarProvider";
export {
  Sidebar,
  SidebarTrigger,
  SidebarRail,
  SidebarInset,
  SidebarHeader,
  SidebarFooter,
  SidebarSeparator,
  SidebarContent,
  SidebarGroup,
  SidebarGroupLabel,
  SidebarGroupContent,
} from "./sidebar/Sidebar";
export {
  SidebarMenu,
  SidebarMenuItem,
  SidebarMenuButton,
  sidebarMenuButtonVariants,
  type SidebarMenuButtonProps,
} from "./sidebar/SidebarMenu";
export { ProductMark, type ProductMarkProps } from "./ProductMark";
export { LoadingScreen } from "./LoadingScreen";
export {
  AlertDialog,
  AlertDialogTrigger,
  AlertDialogContent,
  AlertDialogHeader,
  AlertDialogFooter,
  AlertDialogTitle,
  AlertDialogDescription,
  AlertDialogAction,
  AlertDialogCancel,
} from "./AlertDialog";
export {
  Select,
  SelectGroup,
  SelectValue,
  SelectTrigger,
  SelectContent,
  SelectLabel,
  SelectItem,
  SelectSeparator,
} from "./Select";
export { Popover, PopoverTrigger, PopoverAnchor, PopoverContent } from "./Popover";
export {
  DropdownMenu,
  DropdownMenuTrigger,
  DropdownMenuGroup,
  DropdownMenuSub,
  DropdownMenuRadioGroup,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuCheckboxItem,
  DropdownMenuRadioItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuShortcut,
  DropdownMenuSubTrigger,
  DropdownMenuSubContent,
} from "./DropdownMenu";
export { Checkbox } from "./Checkbox";
export { Toggle, toggleVariants } from "./Toggle";
export { ToggleGroup, ToggleGroupItem } from "./ToggleGroup";
export { Slider } from "./Slider";
export { ScrollArea, ScrollBar } from "./ScrollArea";
export { Collapsible, CollapsibleTrigger, CollapsibleContent } from "./Collapsible";
export {
  Command,
  CommandDialog,
  CommandInput,
  CommandList,
  CommandEmpty,
  CommandGroup,
  CommandSeparator,
  CommandItem,
  CommandShortcut,
} from "./Command";
export { Calendar, CalendarDayButton, type CalendarProps } from "./Calendar";
export { Skeleton } from "./Skeleton";
export { SwipeActionsRow, type SwipeAction, type SwipeActionsRowProps } from "./SwipeActionsRow";
export { ToggleCommandList, type ToggleCommandListProps } from "./ToggleCommandList";
export { edgeSwipeCloses, edgeSwipeZonePx, pageAfterDrag, pageDragShare, pageTurnThreshold } from "./pageSwipe";
export { elementsBehind, useInertBehind } from "./inertBehind";
