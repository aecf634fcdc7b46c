import type { ComponentProps } from "react";
import { markInkColor, markPaths, markTileColor, markTileRadius, markViewBox } from "./productMark";

type ProductMarkProps = Omit<ComponentProps<"svg">, "children"> & {
  /** Width and height in pixels. */
  size?: number;
  /** The title read by screen readers; without it the mark is decorative. */
  title?: string;
};

/** The product mark on its rounded tile, in the mark's own fixed colours. */
export function ProductMark({ size = 96, title, ...props }: ProductMarkProps) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${markViewBox} ${markViewBox}`}
      width={size}
      height={size}
      role={title ? "img" : undefined}
      aria-hidden={title ? undefined : true}
      {...props}
    >
      {title && <title>{title}</title>}
      <rect width={markViewBox} height={markViewBox} rx={markTileRadius} fill={markTileColor} />
      <g fill={markInkColor}>
        {markPaths.map((d) => (
          <path key={d} d={d} />
        ))}
      </g>
    </svg>
  );
}
