import { textTooLong } from "../data";

interface NamedList {
  readonly id: string;
  readonly name: string;
}

/** Names are told apart as tags are: trimmed and without regard to case. */
const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * What is wrong with `name` as the name of a new list, or of the list `ownId`
 * when renaming it (its own name, in another case, is no clash).
 */
export const listNameProblem = (name: string, lists: ReadonlyArray<NamedList>, ownId?: string): string | undefined => {
  const trimmed = name.trim();
  const clash = trimmed === "" ? undefined : lists.find((list) => list.id !== ownId && sameName(list.name, trimmed));
  return textTooLong("A list name", trimmed) ?? (clash ? `There is already a list named "${clash.name}".` : undefined);
};
