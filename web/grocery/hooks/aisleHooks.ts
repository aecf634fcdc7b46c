import { useCallback, useMemo } from "react";
import { useQueryRows } from "../../store/react";
import { appDatabase } from "../../data";
import { aisleFromMappings, type AisleResolver, type IngredientMappings } from "../aisles";
import { ingredientMappingsQuery } from "../groceryQueries";
import { saveIngredientMapping, toIngredientMappings } from "../ingredientMappings";

const useIngredientMappings = (): IngredientMappings => {
  const rows = useQueryRows(useMemo(() => ingredientMappingsQuery(appDatabase), []));
  return useMemo(() => toIngredientMappings(rows), [rows]);
};

/** The user's mapping first, then the classifier; rebuilt when the mappings change. */
export const useResolveAisle = (): AisleResolver => {
  const mappings = useIngredientMappings();
  return useCallback((name: string) => aisleFromMappings(mappings, name), [mappings]);
};

export const useSaveIngredientMapping = () => {
  const mappings = useIngredientMappings();
  return useCallback((name: string, aisle: string) => saveIngredientMapping(appDatabase, mappings, name, aisle), [mappings]);
};
