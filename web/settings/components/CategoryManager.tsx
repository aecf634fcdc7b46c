import { Plus, Tag, X } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useCategoryTree, useCreateCategory, useDeleteCategory } from "../../categories";
import { textTooLong, type CategoryId } from "../../data";
import { Button, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, useFieldProblem } from "../../ui";
import { categoryRows, parentChoices } from "../settingsText";
import { SettingsCard } from "./SettingsCard";

const topLevel = "none";

export const CategoryManager = () => {
  const tree = useCategoryTree();
  const createCategory = useCreateCategory();
  const deleteCategory = useDeleteCategory();
  const [name, setName] = useState("");
  const [parent, setParent] = useState(topLevel);
  const problem = textTooLong("A category name", name.trim());
  const { fieldProps, message } = useFieldProblem(problem);

  const create = () => {
    const trimmed = name.trim();
    if (!trimmed || problem) return;
    createCategory(trimmed, parent === topLevel ? undefined : (parent as CategoryId));
    setName("");
    setParent(topLevel);
    toast.success(`Category "${trimmed}" created`);
  };

  return (
    <SettingsCard title="Categories" icon={<Tag className="size-5" />} description="Organize recipes into categories and subcategories">
      {tree.length > 0 ? (
        <ul className="divide-y rounded-lg border" data-slot="category-list">
          {tree.map((root) => (
            <li key={root.id}>
              {categoryRows([root]).map(({ node, depth }) => (
                <div key={node.id} className="group flex items-center py-2 pr-3 hover:bg-muted/60" style={{ paddingLeft: 12 + 16 * depth }}>
                  <span className="flex-1 truncate text-sm">{node.name}</span>
                  <Button variant="ghost" size="icon" aria-label={`Delete ${node.name}`}
                    className="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100 touch:opacity-100"
                    onClick={() => void deleteCategory(node.id)}>
                    <X />
                  </Button>
                </div>
              ))}
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-center text-sm text-muted-foreground">No categories yet. Create your first one below.</p>
      )}
      <div className="space-y-2">
        <div className="flex gap-2">
          <Input placeholder="Category name..." aria-label="Category name" {...fieldProps} value={name} onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && create()} />
          <Button size="icon" aria-label="Create category" disabled={!name.trim() || problem !== undefined} onClick={create}><Plus /></Button>
        </div>
        {message}
        {tree.length > 0 && (
          <Select value={parent} onValueChange={setParent}>
            <SelectTrigger className="w-full" aria-label="Parent category (optional)">
              <SelectValue placeholder="Parent category (optional)" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value={topLevel}>No parent (top level)</SelectItem>
              {parentChoices(tree).map(({ node, depth }) => (
                <SelectItem key={node.id} value={node.id}>{depth > 0 ? `— ${node.name}` : node.name}</SelectItem>
              ))}
            </SelectContent>
          </Select>
        )}
      </div>
    </SettingsCard>
  );
};
