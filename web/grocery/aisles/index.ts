export { aisleDictionary } from "./aisleDictionary";
export { aisleRules, type AisleRule } from "./aisleRules";
export { classifyAisle, fallbackAisle } from "./classifyAisle";
export { aisleFromMappings, type AisleResolver, type IngredientMapping, type IngredientMappings } from "./resolveAisle";
