import type { Ref } from "react";
import TextareaAutosize, { type TextareaAutosizeProps } from "react-textarea-autosize";
import { cn } from "./utils";

const textareaClassName =
  "flex w-full rounded-md border border-input bg-transparent px-3 py-2 text-base shadow-xs outline-none placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50 focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 aria-invalid:border-destructive aria-invalid:ring-destructive/20";

/** A text area that grows with its text (between `minRows` and `maxRows`). */
export function AutosizeTextarea({ className, ...props }: TextareaAutosizeProps & { ref?: Ref<HTMLTextAreaElement> }) {
  return (
    <TextareaAutosize
      data-slot="textarea"
      className={cn(textareaClassName, "resize-none", className)}
      {...props}
    />
  );
}
