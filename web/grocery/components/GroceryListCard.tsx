import { defaultAisles, type GroceryListId } from "../../data";
import { ScrollArea, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Separator } from "../../ui";
import { useGroceryListView } from "../hooks/groceryListView";
import { AddItemField } from "./AddItemField";
import { GroceryListBody } from "./GroceryListBody";

/** The wide layout: the list as a card, with an aisle choice that stays for every later item. */
export const GroceryListCard = ({ listId }: { readonly listId: GroceryListId }) => {
  const view = useGroceryListView(listId);
  return (
    <section className="flex min-h-0 flex-col gap-4 rounded-xl border bg-card p-5 text-card-foreground shadow-sm">
      <header>
        <h2 className="text-xl font-semibold">{view.list.name}</h2>
        <p className="text-sm text-muted-foreground">{view.checkedItems} of {view.totalItems} items checked</p>
      </header>
      <AddItemField view={view}>
        <Select value={view.selectedAisle ?? ""} onValueChange={view.setSelectedAisle}>
          <SelectTrigger className="w-48 shrink-0" aria-label="Aisle for new items">
            <SelectValue placeholder="Auto-detect" />
          </SelectTrigger>
          <SelectContent>
            {defaultAisles.map((aisle) => <SelectItem key={aisle.name} value={aisle.name}>{aisle.name}</SelectItem>)}
          </SelectContent>
        </Select>
      </AddItemField>
      <Separator />
      <ScrollArea className="min-h-0 flex-1">
        <div className="pr-3">
          <GroceryListBody view={view} />
        </div>
      </ScrollArea>
    </section>
  );
};
