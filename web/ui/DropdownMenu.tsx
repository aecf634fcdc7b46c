import { createContext, useCallback, useContext, useMemo, useRef, useState, type ComponentProps, type RefObject } from "react";
import { DropdownMenu as DropdownMenuPrimitive } from "radix-ui";
import { floatingPanelClassName } from "./Popover";
import { cn } from "./utils";

interface MenuPlace {
  // The menu's own trigger, for its content to tell a press there from a press outside.
  readonly trigger: RefObject<HTMLButtonElement | null>;
  // The dialog or main area holding the trigger: the menu is drawn inside it, so a
  // screen reader finds it in the same landmark as the control that opened it.
  readonly container: HTMLElement | undefined;
  readonly setContainer: (container: HTMLElement | undefined) => void;
}

const MenuPlace = createContext<MenuPlace | null>(null);

export function DropdownMenu(props: ComponentProps<typeof DropdownMenuPrimitive.Root>) {
  const trigger = useRef<HTMLButtonElement>(null);
  const [container, setContainer] = useState<HTMLElement | undefined>(undefined);
  const place = useMemo(() => ({ trigger, container, setContainer }), [container]);
  return (
    <MenuPlace value={place}>
      <DropdownMenuPrimitive.Root data-slot="dropdown-menu" {...props} />
    </MenuPlace>
  );
}

export function DropdownMenuTrigger({ ref, ...props }: ComponentProps<typeof DropdownMenuPrimitive.Trigger>) {
  const place = useContext(MenuPlace);
  const trigger = place?.trigger;
  const setContainer = place?.setContainer;
  const setRef = useCallback(
    (node: HTMLButtonElement | null) => {
      if (trigger) trigger.current = node;
      setContainer?.(node?.closest<HTMLElement>('[role="dialog"], main') ?? undefined);
      if (typeof ref === "function") ref(node);
      else if (ref) ref.current = node;
    },
    [trigger, setContainer, ref],
  );
  return <DropdownMenuPrimitive.Trigger data-slot="dropdown-menu-trigger" ref={setRef} {...props} />;
}

const menuPanelClassName = cn(
  floatingPanelClassName,
  "min-w-[8rem] overflow-y-auto overflow-x-hidden p-1",
);

export function DropdownMenuContent({
  className,
  sideOffset = 4,
  onPointerDownOutside,
  ...props
}: ComponentProps<typeof DropdownMenuPrimitive.Content>) {
  const place = useContext(MenuPlace);
  const trigger = place?.trigger;
  return (
    <DropdownMenuPrimitive.Portal container={place?.container}>
      <DropdownMenuPrimitive.Content
        data-slot="dropdown-menu-content"
        sideOffset={sideOffset}
        onPointerDownOutside={(event) => {
          onPointerDownOutside?.(event);
          // A menu still fading out keeps listening for presses outside it, so the press on
          // the trigger that opens it again would close it at once. In the window the fade
          // can last seconds: it stands still while the print dialog is up.
          if (event.target instanceof Node && trigger?.current?.contains(event.target)) event.preventDefault();
        }}
        className={cn(
          menuPanelClassName,
          "max-h-(--radix-dropdown-menu-content-available-height) origin-(--radix-dropdown-menu-content-transform-origin)",
          className,
        )}
        {...props}
      />
    </DropdownMenuPrimitive.Portal>
  );
}

const itemClassName =
  "relative flex select-none items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-hidden focus:bg-secondary focus:text-secondary-foreground data-[disabled]:pointer-events-none data-[disabled]:opacity-50 data-[inset]:pl-8 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 [&_svg:not([class*='text-'])]:text-muted-foreground";

export function DropdownMenuItem({
  className,
  inset,
  variant = "default",
  ...props
}: ComponentProps<typeof DropdownMenuPrimitive.Item> & {
  inset?: boolean;
  variant?: "default" | "destructive";
}) {
  return (
    <DropdownMenuPrimitive.Item
      data-slot="dropdown-menu-item"
      data-inset={inset}
      data-variant={variant}
      className={cn(
        itemClassName,
        "data-[variant=destructive]:text-destructive data-[variant=destructive]:focus:bg-destructive/10 data-[variant=destructive]:focus:text-destructive data-[variant=destructive]:*:[svg]:!text-destructive",
        className,
      )}
      {...props}
    />
  );
}

export function DropdownMenuSeparator({
  className,
  ...props
}: ComponentProps<typeof DropdownMenuPrimitive.Separator>) {
  return (
    <DropdownMenuPrimitive.Separator
      data-slot="dropdown-menu-separator"
      className={cn("-mx-1 my-1 h-px bg-border", className)}
      {...props}
    />
  );
}
