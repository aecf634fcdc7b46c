import type { ReactNode } from "react";
import { useCurrentEditor, useEditorState, type Editor } from "@tiptap/react";
import { BoldIcon, ChevronDownIcon, ItalicIcon, ListIcon, ListOrderedIcon, MinusIcon, QuoteIcon } from "lucide-react";
import {
  Button,
  cn,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Separator,
} from "../../ui";

type Level = 1 | 2 | 3;
const levels: ReadonlyArray<Level> = [1, 2, 3];
const headingSizes: Record<Level, string> = { 1: "text-xl", 2: "text-lg", 3: "text-base" };

const blockLabel = (editor: Editor): string => {
  for (const level of levels) if (editor.isActive("heading", { level })) return `Heading ${level}`;
  return editor.isActive("paragraph") ? "Paragraph" : "Text";
};

function ToolbarToggle({ label, pressed, onPress, children, className }: {
  label: string;
  pressed: boolean;
  onPress: () => void;
  children: ReactNode;
  className?: string;
}) {
  return (
    <Button
      type="button"
      variant={pressed ? "secondary" : "ghost"}
      size="icon-sm"
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      className={className}
      // Keeps the editor's selection while the toolbar is used.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
    >
      {children}
    </Button>
  );
}

export function RichTextToolbar() {
  const { editor } = useCurrentEditor();
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) =>
      current
        ? {
            block: blockLabel(current),
            bold: current.isActive("bold"),
            italic: current.isActive("italic"),
            bulletList: current.isActive("bulletList"),
            orderedList: current.isActive("orderedList"),
          }
        : null,
  });
  if (!editor || !state) return null;
  const chain = () => editor.chain().focus();

  return (
    <div className="sticky top-0 z-10 flex flex-wrap items-center gap-1 rounded-t-lg border-b bg-card/95 p-1.5 backdrop-blur">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="ghost" size="sm" className="min-w-28 justify-between">
            {state.block}
            <ChevronDownIcon />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" onCloseAutoFocus={(event) => { event.preventDefault(); editor.commands.focus(); }}>
          <DropdownMenuItem onSelect={() => chain().setParagraph().run()}>Paragraph</DropdownMenuItem>
          {levels.map((level) => (
            <DropdownMenuItem
              key={level}
              className={cn("font-serif", headingSizes[level])}
              onSelect={() => chain().toggleHeading({ level }).run()}
            >
              Heading {level}
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle bold" pressed={state.bold} onPress={() => chain().toggleBold().run()}>
        <BoldIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Toggle italic" pressed={state.italic} onPress={() => chain().toggleItalic().run()}>
        <ItalicIcon />
      </ToolbarToggle>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle bullet list" pressed={state.bulletList} onPress={() => chain().toggleBulletList().run()}>
        <ListIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Toggle ordered list" pressed={state.orderedList} onPress={() => chain().toggleOrderedList().run()}>
        <ListOrderedIcon />
      </ToolbarToggle>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle blockquote" pressed={false} className="hidden sm:inline-flex" onPress={() => chain().toggleBlockquote().run()}>
        <QuoteIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Insert horizontal rule" pressed={false} className="hidden sm:inline-flex" onPress={() => chain().setHorizontalRule().run()}>
        <MinusIcon />
      </ToolbarToggle>
    </div>
  );
}
