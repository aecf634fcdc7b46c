import type { SiQuantity } from "./types";
import { unitAliases, unitDefinitions, unitPlurals } from "./unitTables";

/** The canonical unit a spelling names, or the spelling without its trailing dots. */
export function normalizeUnit(spelling: string): string {
  const undotted = spelling.replace(/\.+$/, "");
  return unitAliases.get(undotted) ?? unitAliases.get(undotted.toLowerCase().trim()) ?? undotted;
}

/** The quantity in its unit's base; empty when either is missing or the unit is unknown. */
export function toSiQuantity(quantity?: number, unit?: string): SiQuantity {
  if (quantity === undefined || unit === undefined) return {};
  const definition = unitDefinitions.get(unit);
  if (!definition) return {};
  return { quantitySI: quantity * definition.factor, unitSI: definition.siUnit, category: definition.category };
}

/** The unit name to write after a quantity. */
export function pluralizeUnit(unit: string, quantity: number): string {
  if (quantity <= 1) return unit;
  return unitPlurals.get(unit) ?? unit;
}
