import { Tag } from "lucide-react";
import { Badge, Button, TagPicker } from "../../ui";

interface MagazineTagsFieldProps {
  readonly allTags: ReadonlyArray<string>;
  readonly selected: ReadonlyArray<string>;
  readonly onChange: (tags: ReadonlyArray<string>) => void;
  readonly id?: string;
}

/** The chosen tags on the button that opens the list: the first three, then how many more. */
export const MagazineTagsField = ({ allTags, selected, onChange, id }: MagazineTagsFieldProps) => {
  const toggle = (tag: string) =>
    onChange(selected.includes(tag) ? selected.filter((t) => t !== tag) : [...selected, tag]);
  return (
    <TagPicker allTags={allTags} selected={selected} onToggle={toggle} listClassName="w-(--radix-popover-trigger-width)">
      <Button id={id} variant="outline" className="h-auto min-h-9 w-full justify-start gap-1.5 font-normal">
        <Tag className="text-muted-foreground" aria-hidden />
        {selected.length === 0 ? (
          <span className="text-muted-foreground">Select tags...</span>
        ) : (
          <span className="flex flex-wrap gap-1">
            {selected.slice(0, 3).map((tag) => <Badge key={tag} variant="secondary">{tag}</Badge>)}
            {selected.length > 3 ? <Badge variant="outline">+{selected.length - 3} more</Badge> : null}
          </span>
        )}
      </Button>
    </TagPicker>
  );
};
