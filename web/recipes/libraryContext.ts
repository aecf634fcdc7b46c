import { createContext, useContext } from "react";
import type { RecipeId } from "../data";

/** What the screen lends its cards and rows: opening a recipe and the scroll container they live in. */
interface LibraryContextValue {
  readonly openRecipe: (id: RecipeId) => void;
  readonly scrollParent: HTMLElement | null;
}

export const LibraryContext = createContext<LibraryContextValue>({ openRecipe: () => {}, scrollParent: null });

export const useLibraryContext = () => useContext(LibraryContext);
