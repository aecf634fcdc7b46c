import { useEffect, useState } from "react";

type ViewportClass = "mobile" | "tablet" | "desktop";

export const viewportClassOf = (width: number): ViewportClass =>
  width < 768 ? "mobile" : width < 1024 ? "tablet" : "desktop";

const useMediaQueries = <T>(queries: ReadonlyArray<string>, initial: T, measure: () => T): T => {
  const [value, setValue] = useState(initial);
  useEffect(() => {
    const update = () => setValue(measure());
    update();
    const lists = queries.map((query) => window.matchMedia(query));
    for (const list of lists) list.addEventListener("change", update);
    return () => {
      for (const list of lists) list.removeEventListener("change", update);
    };
  }, []); // the queries are fixed per hook
  return value;
};

/** False until mounted, then whether the window is narrower than the desktop layout. */
export const useIsBelowDesktop = (): boolean =>
  useMediaQueries(["(max-width: 1023px)"], false, () => window.innerWidth < 1024);

export const useViewportClass = (): ViewportClass =>
  useMediaQueries(["(max-width: 767px)", "(max-width: 1023px)"], "desktop", () =>
    viewportClassOf(window.innerWidth),
  );
