import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { ExternalLinkIcon, LinkIcon, PencilIcon } from "lucide-react";
import { Button, Input, useFieldProblem } from "../../ui";
import { isWebAddress, sourceLabel } from "./sourceUrl";

interface SourceUrlFieldProps {
  readonly defaultValue?: string;
  readonly value?: string;
  readonly placeholder?: string;
  readonly onChange?: (event: ChangeEvent<HTMLInputElement>) => void;
  /** What is wrong with the text typed; the field stays open on it while there is something. */
  readonly problem?: string;
}

export function SourceUrlField({ defaultValue, value, placeholder, onChange, problem }: SourceUrlFieldProps) {
  const [typed, setTyped] = useState(defaultValue ?? value ?? "");
  const [editing, setEditing] = useState(false);
  const { fieldProps, message } = useFieldProblem(problem);
  const input = useRef<HTMLInputElement>(null);
  const shown = value ?? typed;

  useEffect(() => {
    const field = input.current;
    if (!editing || !field) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
    field.scrollLeft = field.scrollWidth;
  }, [editing]);

  if (editing || problem !== undefined) {
    return (
      <div className="space-y-1">
        <div className="relative">
          <LinkIcon className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground" />
          <Input
            ref={input}
            type="url"
            aria-label="Source URL"
            className="pl-9"
            {...fieldProps}
            value={shown}
            placeholder={placeholder}
            onChange={(event) => {
              setTyped(event.target.value);
              onChange?.(event);
            }}
            onBlur={() => setEditing(false)}
          />
        </div>
        {message}
      </div>
    );
  }

  if (!shown) {
    return (
      <button type="button" className="w-full rounded-md py-2 text-left text-muted-foreground hover:text-foreground" onClick={() => setEditing(true)}>
        {placeholder ?? "Add source URL..."}
      </button>
    );
  }

  return (
    <div className="flex min-w-0 items-center gap-2">
      <LinkIcon className="size-4 shrink-0 text-muted-foreground" />
      <span className="min-w-0 truncate">{sourceLabel(shown)}</span>
      <Button type="button" variant="ghost" size="icon-sm" aria-label="Edit source URL" onClick={() => setEditing(true)}>
        <PencilIcon />
      </Button>
      {isWebAddress(shown) && (
        <Button type="button" variant="ghost" size="icon-sm" aria-label="Open source URL" asChild>
          <a href={shown} target="_blank" rel="noopener noreferrer">
            <ExternalLinkIcon />
          </a>
        </Button>
      )}
    </div>
  );
}
