import type { ReactNode } from "react";
import { useCurrentEditor, useEditorState, type ChainedCommands } from "@tiptap/react";
import { BoldIcon, ChevronDownIcon, ItalicIcon, ListIcon, ListOrderedIcon, MinusIcon, QuoteIcon } from "lucide-react";
import {
  Button,
  cn,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Separator,
} from "../../../ui";
import { listKeysHint } from "./listKeys";
import { toolbarStateOf, type ToolbarState } from "./methodFormat";

export const listKeysHintId = "method-keys-hint";

type Level = 1 | 2 | 3;
const levels: ReadonlyArray<Level> = [1, 2, 3];
const headingSizes: Record<Level, string> = { 1: "text-xl", 2: "text-lg", 3: "text-base" };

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

/**
 * Before the editor is made the bar is drawn as it will be once it is (`resting`),
 * and a press then does nothing.
 */
export function RichTextToolbar({ resting }: { readonly resting?: ToolbarState }) {
  const { editor } = useCurrentEditor();
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) =>
      current ? { ...toolbarStateOf(current.state), focused: current.isFocused } : resting && { ...resting, focused: false },
  });
  if (!state) return null;
  const run = (command: (chain: ChainedCommands) => ChainedCommands) => editor && command(editor.chain().focus()).run();

  return (
    <div className="sticky top-0 z-10 flex flex-wrap items-center gap-1 rounded-t-lg border-b bg-card/95 p-1.5 backdrop-blur">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="ghost" size="sm" className="min-w-28 justify-between">
            {state.block}
            <ChevronDownIcon />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" onCloseAutoFocus={(event) => { event.preventDefault(); editor?.commands.focus(); }}>
          <DropdownMenuItem onSelect={() => run((chain) => chain.setParagraph())}>Paragraph</DropdownMenuItem>
          {levels.map((level) => (
            <DropdownMenuItem
              key={level}
              className={cn("font-serif", headingSizes[level])}
              onSelect={() => run((chain) => chain.toggleHeading({ level }))}
            >
              Heading {level}
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle bold" pressed={state.bold} onPress={() => run((chain) => chain.toggleBold())}>
        <BoldIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Toggle italic" pressed={state.italic} onPress={() => run((chain) => chain.toggleItalic())}>
        <ItalicIcon />
      </ToolbarToggle>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle bullet list" pressed={state.bulletList} onPress={() => run((chain) => chain.toggleBulletList())}>
        <ListIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Toggle ordered list" pressed={state.orderedList} onPress={() => run((chain) => chain.toggleOrderedList())}>
        <ListOrderedIcon />
      </ToolbarToggle>
      <Separator orientation="vertical" className="mx-1 hidden h-6 sm:block" />
      <ToolbarToggle label="Toggle blockquote" pressed={false} className="hidden sm:inline-flex" onPress={() => run((chain) => chain.toggleBlockquote())}>
        <QuoteIcon />
      </ToolbarToggle>
      <ToolbarToggle label="Insert horizontal rule" pressed={false} className="hidden sm:inline-flex" onPress={() => run((chain) => chain.setHorizontalRule())}>
        <MinusIcon />
      </ToolbarToggle>
      {/* The method's description; shown while it has the focus, in the bar that stays in view. */}
      <p id={listKeysHintId} hidden={!state.focused} className="basis-full px-1.5 pb-0.5 text-xs text-muted-foreground">
        {listKeysHint}
      </p>
    </div>
  );
}
