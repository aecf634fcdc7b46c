import { BookOpen } from "lucide-react";
import { cn } from "../../ui";

/** A recipe's first picture, or the open book on a pale field when it has none. */
export function RecipePicture({ src, className, iconClassName }: { readonly src: string | undefined; readonly className?: string; readonly iconClassName?: string }) {
  if (!src) {
    return (
      <div className={cn("flex items-center justify-center bg-muted text-muted-foreground/60", className)}>
        <BookOpen className={iconClassName} aria-hidden />
      </div>
    );
  }
  return <img src={src} alt="" loading="lazy" decoding="async" className={cn("object-cover", className)} />;
}
