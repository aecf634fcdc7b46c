/**
 * Magazines over the in-memory library. They read it when they start and
 * every 2 s after, so they follow edits made elsewhere without a query of
 * their own; a reading that finds nothing changed reuses what was worked out.
 */
import { useEffect, useMemo, useState } from "react";
import {
  allRecipeSummaries, recipeSummariesVersion, subscribeRecipeSummaries, type RecipeId, type RecipeSummary,
} from "../../data";
import {
  autoMagazines, autoMagazinesInSlices, matchesSmartCriteria, smartCriteriaJson, type GeneratedMagazine, type SmartCriteria,
} from "../collections";

const libraryReadIntervalMs = 2000;

/** The library's version as last read. */
const useLibraryReading = (): number => {
  const [version, setVersion] = useState(recipeSummariesVersion);
  useEffect(() => {
    const read = () => setVersion(recipeSummariesVersion());
    const timer = setInterval(read, libraryReadIntervalMs);
    // At page start the library is still loading; the first recipes show as soon as they are there.
    const unsubscribe = recipeSummariesVersion() === 0 ? subscribeRecipeSummaries(() => {
      read();
      unsubscribe?.();
    }) : undefined;
    return () => {
      clearInterval(timer);
      unsubscribe?.();
    };
  }, []);
  return version;
};

export const useAllRecipeSummaries = (): ReadonlyArray<RecipeSummary> => {
  const version = useLibraryReading();
  return useMemo(() => allRecipeSummaries(), [version]); // eslint-disable-line react-hooks/exhaustive-deps -- the library follows `version`
};

/** In the library's order, not the list's; worked out once per list. */
export const useRecipeSummariesByIds = (ids: ReadonlyArray<RecipeId>): ReadonlyArray<RecipeSummary> => {
  const key = ids.join(" ");
  return useMemo(() => {
    const wanted = new Set(ids);
    return allRecipeSummaries().filter((summary) => wanted.has(summary.id));
  }, [key]); // eslint-disable-line react-hooks/exhaustive-deps -- the ids by content
};

export const useSmartCollectionRecipes = (criteria: SmartCriteria = {}): ReadonlyArray<RecipeSummary> => {
  const summaries = useAllRecipeSummaries();
  const key = smartCriteriaJson(criteria);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the criteria by content
  return useMemo(() => summaries.filter((summary) => matchesSmartCriteria(summary, criteria)), [summaries, key]);
};

// Up to this many recipes the magazines are worked out at once (well under 50 ms); larger libraries in slices.
const atOnceLimit = 2000;

export const useAutoMagazines = (): ReadonlyArray<GeneratedMagazine> => {
  const summaries = useAllRecipeSummaries();
  const small = summaries.length <= atOnceLimit;
  const atOnce = useMemo(() => (small ? autoMagazines(summaries) : null), [summaries, small]);
  const [sliced, setSliced] = useState<ReadonlyArray<GeneratedMagazine>>([]);
  useEffect(() => {
    if (small) return;
    let stale = false;
    void autoMagazinesInSlices(summaries, () => stale).then((magazines) => {
      if (magazines) setSliced(magazines);
    });
    return () => {
      stale = true;
    };
  }, [summaries, small]);
  return atOnce ?? sliced;
};
