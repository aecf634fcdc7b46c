import { ProductMark } from "./ProductMark";
import { markTileColor } from "./productMark";

/** The whole window in the mark's tile colour, the mark in the middle. */
export function LoadingScreen() {
  return (
    <div
      data-slot="loading-screen"
      role="status"
      aria-label="Loading"
      className="fixed inset-0 z-40 flex items-center justify-center"
      style={{ backgroundColor: markTileColor }}
    >
      <ProductMark size={96} />
    </div>
  );
}
