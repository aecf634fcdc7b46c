export { classifyAisle } from "./classifyAisle";
export { aisleFromMappings, type AisleResolver, type IngredientMapping, type IngredientMappings } from "./resolveAisle";
