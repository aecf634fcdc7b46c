import { useEffect, useState } from "react";

type ViewportClass = "mobile" | "tablet" | "desktop";

export const viewportClassOf = (width: number): ViewportClass =>
  width < 768 ? "mobile" : width < 1024 ? "tablet" : "desktop";

// Each hook's queries and measure are made once, so its listeners are added once.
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
  }, [queries, measure]);
  return value;
};

const belowDesktopQueries = ["(max-width: 1023px)"];
const belowDesktop = () => window.innerWidth < 1024;

/** False until mounted, then whether the window is narrower than the desktop layout. */
export const useIsBelowDesktop = (): boolean => useMediaQueries(belowDesktopQueries, false, belowDesktop);

const viewportQueries = ["(max-width: 767px)", "(max-width: 1023px)"];
const viewportClass = () => viewportClassOf(window.innerWidth);

export const useViewportClass = (): ViewportClass => useMediaQueries(viewportQueries, "desktop", viewportClass);
