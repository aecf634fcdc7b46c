import { useId, useState, type ReactNode } from "react";
import { ChevronDownIcon } from "lucide-react";
import { cn } from "../../ui";

interface CollapsibleSectionProps {
  readonly title: string;
  readonly defaultOpen?: boolean;
  readonly className?: string;
  readonly children: ReactNode;
}

export function CollapsibleSection({ title, defaultOpen = false, className, children }: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  const contentId = useId();
  return (
    <section className={cn("border-b", className)}>
      <button
        type="button"
        className="flex w-full items-center justify-between rounded-sm py-3 text-left outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
        aria-expanded={open}
        aria-controls={contentId}
        onClick={() => setOpen((was) => !was)}
      >
        <h3 className="text-lg font-semibold">{title}</h3>
        <ChevronDownIcon className={cn("size-5 text-muted-foreground transition-transform duration-200", open && "rotate-180")} />
      </button>
      {open && (
        <div id={contentId} className="pb-4">
          {children}
        </div>
      )}
    </section>
  );
}
