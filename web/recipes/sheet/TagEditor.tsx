import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { PlusIcon, XIcon } from "lucide-react";
import { allRecipeTags, textTooLong, useRecipe, type RecipeId } from "../../data";
import { Badge, Button, Input, useFieldProblem } from "../../ui";
import { useCreateRecipeTag, useDeleteRecipeTag } from "./hooks";
import { carriesTag, tagSuggestions } from "./tagSuggestions";

export function TagEditor({ recipeId }: { recipeId: RecipeId }) {
  const recipe = useRecipe(recipeId);
  const createTag = useCreateRecipeTag();
  const deleteTag = useDeleteRecipeTag();
  // Known tags are read once, when the editor is first shown.
  const [known] = useState(allRecipeTags);
  const [adding, setAdding] = useState(false);
  const [text, setText] = useState("");
  const [showSuggestions, setShowSuggestions] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const addButton = useRef<HTMLButtonElement>(null);
  // Closed from the keyboard, the input gives the focus back to the "Add" that opened it.
  const focusAddOnClose = useRef(false);
  // Tags written but not yet back from the store, so a quick second entry of one is still a repeat.
  const written = useRef<string[]>([]);
  // The next tag's place, kept past tags not yet back so quick entries keep their order.
  const nextPlace = useRef(0);
  // Tags are stored trimmed, so the trimmed text is what must fit.
  const problem = textTooLong("A tag", text.trim());
  const { fieldProps, message } = useFieldProblem(problem);

  useEffect(() => {
    if (adding || !focusAddOnClose.current) return;
    focusAddOnClose.current = false;
    addButton.current?.focus();
  }, [adding]);

  useEffect(() => {
    if (!adding) return;
    // Closed on the release, not the press: the sheet shrinks as it closes, and
    // whatever was pressed must still be under the pointer when the click lands.
    const closeOnRelease = () => {
      setShowSuggestions(false);
      if (input.current?.value.trim() === "") setAdding(false);
    };
    const pressedOutside = (event: MouseEvent) => {
      if (root.current?.contains(event.target as Node)) return;
      document.addEventListener("mouseup", closeOnRelease, { once: true });
    };
    document.addEventListener("mousedown", pressedOutside);
    return () => {
      document.removeEventListener("mousedown", pressedOutside);
      document.removeEventListener("mouseup", closeOnRelease);
    };
  }, [adding]);

  if (!recipe) return null;
  const carried = recipe.tags.map((entry) => entry.tag);
  written.current = written.current.filter((tag) => !carriesTag(carried, tag));

  const add = (typed: string) => {
    const tag = typed.trim();
    // An over-long tag stays in the input, with what is wrong said under it.
    if (textTooLong("A tag", tag)) return;
    if (tag !== "" && !carriesTag([...carried, ...written.current], tag)) {
      const position = Math.max(recipe.tags.length, nextPlace.current);
      nextPlace.current = position + 1;
      createTag(recipeId, tag, position, recipe.tags);
      written.current.push(tag);
    }
    setText("");
    input.current?.focus();
  };
  const close = () => {
    focusAddOnClose.current = root.current?.contains(document.activeElement) ?? false;
    setAdding(false);
    setShowSuggestions(false);
    setText("");
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && text.trim() !== "") {
      event.preventDefault();
      add(text);
    } else if (event.key === "," && text.trim() !== "") {
      event.preventDefault();
      add(text);
    } else if (event.key === "Escape") {
      // Closes the input, not the sheet around it.
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };
  const suggestions = tagSuggestions(known, carried, text);
  const addDisabled = text.trim() === "" || carriesTag(carried, text) || problem !== undefined;

  return (
    <div ref={root} className="space-y-2">
      <div className="flex flex-wrap items-center gap-1.5">
        {recipe.tags.map((entry) => (
          <Badge key={entry.id} variant="secondary" className="gap-1 pr-1">
            {entry.tag}
            <button
              type="button"
              aria-label={`Remove tag ${entry.tag}`}
              className="rounded-full p-0.5 hover:bg-background/60"
              onClick={() => deleteTag(entry.id)}
            >
              <XIcon className="size-3" />
            </button>
          </Badge>
        ))}
        {!adding && (
          <Button ref={addButton} type="button" variant="outline" size="sm" onClick={() => setAdding(true)}>
            <PlusIcon />
            Add
          </Button>
        )}
      </div>
      {adding && (
        <div className="space-y-2">
          <div className="flex gap-2">
            <Input
              ref={input}
              autoFocus
              aria-label="New tag"
              {...fieldProps}
              data-own-escape=""
              placeholder="Type tag..."
              value={text}
              onFocus={() => setShowSuggestions(true)}
              onChange={(event) => {
                setText(event.target.value);
                setShowSuggestions(true);
              }}
              onKeyDown={onKeyDown}
            />
            <Button type="button" size="sm" className="h-9" disabled={addDisabled} onClick={() => add(text)}>
              Add
            </Button>
            <Button type="button" variant="outline" size="sm" className="h-9" onClick={close}>
              Done
            </Button>
          </div>
          {message}
          {showSuggestions && suggestions.length > 0 && (
            <div className="flex flex-wrap gap-1.5">
              {suggestions.map((tag) => (
                <Button key={tag} type="button" variant="outline" size="sm" className="h-7 rounded-full text-xs" onClick={() => add(tag)}>
                  {tag}
                </Button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
