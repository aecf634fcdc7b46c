export { cn, joinClasses } from "./utils";
export { tokenColour, iconRowImage, type IconPaint } from "./tokenImage";
export { Button, buttonVariants } from "./Button";
export { Input } from "./Input";
export { useFieldProblem } from "./FieldProblem";
export { AutosizeTextarea } from "./Textarea";
export { Badge } from "./Badge";
export { Label } from "./Label";
export { Separator } from "./Separator";
export {
  Dialog,
  DialogTrigger,
  DialogContent,
  DialogSurface,
  DialogHeader,
  DialogFooter,
  DialogTitle,
  DialogDescription,
} from "./Dialog";
export { Sheet, SheetContent, SheetHeader, SheetTitle, SheetDescription } from "./Sheet";
export { TooltipProvider, Tooltip, TooltipTrigger, TooltipContent } from "./Tooltip";
export { SidebarProvider, useSidebar } from "./sidebar/SidebarProvider";
export {
  Sidebar,
  SidebarInset,
  SidebarHeader,
  SidebarSeparator,
  SidebarContent,
  SidebarGroup,
  SidebarGroupLabel,
} from "./sidebar/Sidebar";
export { SidebarMenu, SidebarMenuItem, SidebarMenuButton } from "./sidebar/SidebarMenu";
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
export { Select, SelectValue, SelectTrigger, SelectContent, SelectItem } from "./Select";
export { Popover, PopoverTrigger, PopoverContent } from "./Popover";
export {
  DropdownMenu,
  DropdownMenuTrigger,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
} from "./DropdownMenu";
export { Checkbox } from "./Checkbox";
export { ToggleGroup, ToggleGroupItem } from "./ToggleGroup";
export { Slider } from "./Slider";
export { ScrollArea } from "./ScrollArea";
export { Collapsible, CollapsibleTrigger, CollapsibleContent } from "./Collapsible";
export { Calendar } from "./Calendar";
export { Skeleton } from "./Skeleton";
export { SwipeActionsRow } from "./SwipeActionsRow";
export { TagPicker } from "./TagPicker";
export { edgeSwipeCloses, edgeSwipeZonePx, pageAfterDrag, pageDragShare } from "./pageSwipe";
export { useInertBehind } from "./inertBehind";
export { isTabKey } from "./tabOrder";
