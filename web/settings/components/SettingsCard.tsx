import type { ReactNode } from "react";
import { cn } from "../../ui";

interface SettingsCardProps {
  readonly title: ReactNode;
  readonly description?: ReactNode;
  readonly icon?: ReactNode;
  readonly className?: string;
  readonly titleClassName?: string;
  readonly children: ReactNode;
}

/** One section of the settings screen. */
export const SettingsCard = ({ title, description, icon, className, titleClassName, children }: SettingsCardProps) => (
  <section className={cn("space-y-4 rounded-xl border bg-card p-5 text-card-foreground shadow-sm", className)}>
    <header className="space-y-1">
      <h2 className={cn("flex items-center gap-2 text-lg font-semibold", titleClassName)}>{icon}{title}</h2>
      {description && <p className="text-sm text-muted-foreground">{description}</p>}
    </header>
    {children}
  </section>
);
