import type { DarvoInstance, UpdateValues, WriteResult } from "../store";
import type { AppSchema } from "./schema";

/**
 * An update sent only when the store takes it. The store drops a refused
 * write silently and every other write of its task with it: a text over its
 * limit would take the other fields a closing sheet saves at once along.
 */
export const checkedUpdate = <T extends keyof AppSchema & string>(
  db: Pick<DarvoInstance<AppSchema>, "update">,
  table: T,
  values: UpdateValues<AppSchema, T>,
): WriteResult => {
  const checked = db.update(table, values, { onlyValidate: true });
  if (checked.ok) db.update(table, values);
  return checked;
};
