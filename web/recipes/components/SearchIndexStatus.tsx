import { useSearchIndexProgress } from "../hooks";

/** Says that search is still reading the library, and how far it is, until the index covers it all. */
export function SearchIndexStatus() {
  const { indexing, indexed, total } = useSearchIndexProgress();
  if (!indexing || total === 0) return null;
  const count = total === undefined ? "" : `: ${indexed.toLocaleString()} of ${total.toLocaleString()}`;
  return (
    <p role="status" className="text-xs text-muted-foreground" data-slot="search-index-status">
      Indexing recipes for search{count}
    </p>
  );
}
