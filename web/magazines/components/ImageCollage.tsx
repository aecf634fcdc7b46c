import { BookOpen, Image as ImageIcon } from "lucide-react";
import { cn } from "../../ui";
import { collageLayout } from "./collageLayout";

interface ImageCollageProps {
  readonly images: ReadonlyArray<string>;
  readonly title: string;
  readonly className?: string;
}

const Picture = ({ src, alt, className }: { readonly src: string; readonly alt: string; readonly className?: string }) => (
  <img src={src} alt={alt} decoding="async" className={cn("size-full min-h-0 min-w-0 object-cover", className)} />
);

/** A recipe's pictures as one arrangement; only the first one is described. */
export const ImageCollage = ({ images, title, className }: ImageCollageProps) => {
  const layout = collageLayout(images.length, title);
  const first = images[0]!;
  const frame = cn("overflow-hidden bg-muted", className);
  switch (layout.kind) {
    case "empty":
      return (
        <div data-collage="empty" className={cn(frame, "flex items-center justify-center text-muted-foreground/30")}>
          <BookOpen className="size-20" aria-hidden />
        </div>
      );
    case "single":
      return (
        <div data-collage="single" className={frame}>
          <Picture src={first} alt={title} />
        </div>
      );
    case "halves":
      return (
        <div data-collage="halves" className={cn(frame, "grid grid-cols-2 gap-0.5")}>
          <Picture src={first} alt={title} />
          <Picture src={images[1]!} alt="" />
        </div>
      );
    case "beside":
      return (
        <div data-collage="beside" className={cn(frame, "grid grid-cols-3 grid-rows-2 gap-0.5")}>
          <Picture src={first} alt={title} className="col-span-2 row-span-2" />
          <Picture src={images[1]!} alt="" />
          <Picture src={images[2]!} alt="" />
        </div>
      );
    case "above": {
      const small = images.slice(1, 1 + layout.small);
      return (
        <div data-collage="above" className={cn(frame, "grid grid-rows-[3fr_2fr] gap-0.5")}>
          <Picture src={first} alt={title} />
          <div className="grid min-h-0 grid-flow-col auto-cols-fr gap-0.5">
            {small.map((src, i) => (
              <div key={i} className="relative min-h-0 min-w-0">
                <Picture src={src} alt="" />
                {layout.more > 0 && i === small.length - 1 ? (
                  <div data-slot="collage-more" className="absolute inset-0 flex items-center justify-center gap-1 bg-black/55 text-lg font-semibold text-white">
                    <ImageIcon className="size-5" aria-hidden />+{layout.more}
                  </div>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      );
    }
  }
};
