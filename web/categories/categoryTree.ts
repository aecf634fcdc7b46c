import type { CategoryId } from "../data";

export interface Category {
  readonly id: CategoryId;
  readonly name: string;
  readonly parentId?: CategoryId;
  readonly sortOrder?: number;
  readonly color?: string;
}

export interface CategoryNode extends Category {
  readonly children: CategoryNode[];
}

/** The fields of a `categories` row the screens read. */
export interface CategoryRow {
  readonly id: unknown;
  readonly name: unknown;
  readonly parentId?: unknown;
  readonly sortOrder?: unknown;
  readonly color?: unknown;
}

const present = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

export const toCategory = (row: CategoryRow): Category => {
  const parentId = present(row.parentId) as CategoryId | undefined;
  const sortOrder = present(row.sortOrder);
  const parsedOrder = sortOrder === undefined ? Number.NaN : Number.parseInt(sortOrder, 10);
  const color = present(row.color);
  return {
    id: row.id as CategoryId,
    name: String(row.name),
    ...(parentId ? { parentId } : {}),
    ...(Number.isNaN(parsedOrder) ? {} : { sortOrder: parsedOrder }),
    ...(color ? { color } : {}),
  };
};

/**
 * Roots and children keep the given order. A parent may come after its
 * child, and a category whose parent is not live is shown as a root. Two
 * devices can each move a category under the other; such a loop would hide
 * both, so its members are shown as roots.
 */
export const buildCategoryTree = (categories: ReadonlyArray<Category>): CategoryNode[] => {
  const nodes = new Map<CategoryId, CategoryNode>();
  for (const category of categories) nodes.set(category.id, { ...category, children: [] });
  const inLoop = (node: CategoryNode): boolean => {
    const seen = new Set<CategoryId>();
    for (let at: CategoryNode | undefined = node; at?.parentId !== undefined; at = nodes.get(at.parentId)) {
      if (at.parentId === node.id) return true;
      if (seen.has(at.id)) return false;
      seen.add(at.id);
    }
    return false;
  };
  const roots: CategoryNode[] = [];
  for (const node of nodes.values()) {
    const parent = node.parentId === undefined ? undefined : nodes.get(node.parentId);
    (parent && !inLoop(node) ? parent.children : roots).push(node);
  }
  return roots;
};
