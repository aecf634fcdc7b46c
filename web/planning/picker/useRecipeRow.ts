import { useEffect, useMemo, useState } from "react";
import { useSubscribedRows } from "../../store/react";
import { appDatabase, recipeDetailQuery, toRecipeDetail, type RecipeDetail, type RecipeId } from "../../data";

/**
 * The live recipe of a picker row: undefined while its first answer is on its way, null when
 * it does not exist. It does not suspend: React shows content that suspended at most every
 * few hundred milliseconds, which would keep each new row a placeholder long after its
 * answer has arrived.
 */
export const useRecipeRow = (id: RecipeId): RecipeDetail | null | undefined => {
  const query = useMemo(() => recipeDetailQuery(appDatabase, id), [id]);
  const load = appDatabase.loadQuery(query) as Promise<unknown> & { status?: string };
  const [arrived, setArrived] = useState<typeof query | null>(null);
  const ready = load.status === "fulfilled" || arrived === query;
  useEffect(() => {
    if (ready) return;
    let shown = true;
    void load.then(() => shown && setArrived(query));
    return () => {
      shown = false;
    };
  }, [load, query, ready]);
  const rows = useSubscribedRows(query);
  const detail = useMemo(() => toRecipeDetail(rows[0]), [rows]);
  return ready ? detail : undefined;
};
