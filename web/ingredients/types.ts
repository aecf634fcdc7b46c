export type UnitCategory = "volume" | "weight" | "count" | "special" | "length";

/** The base in which quantities of a unit are added up. */
export type SiUnit = "ml" | "g" | "count";

export interface UnitDefinition {
  /** How many base units one of this unit makes. */
  factor: number;
  siUnit: SiUnit;
  category: UnitCategory;
}

export interface SiQuantity {
  quantitySI?: number;
  unitSI?: SiUnit;
  category?: UnitCategory;
}

export interface ParsedIngredient {
  /** For a range ('2-3') the upper number. */
  quantity?: number;
  quantitySI?: number;
  unit?: string;
  unitSI?: SiUnit;
  unitCategory?: UnitCategory;
  name: string;
  description?: string;
  /** The input line with surrounding whitespace removed. */
  original: string;
  alternatives?: string[];
  /** Remarks in parentheses or between underscores, joined with "; ". */
  notes?: string;
}

export interface MergedQuantity {
  quantity?: number;
  quantitySI?: number;
  unit?: string;
  unitSI?: SiUnit;
  name: string;
  sources: ParsedIngredient[];
  /** Present and true only when the quantities could not be added up. */
  mixedUnits?: true;
}
