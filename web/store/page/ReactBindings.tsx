import {
  createContext,
  use,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import type { QueryRows } from "../sql/queryRowsPatching";
import type { SerializedQuery } from "../sql/serializedQuery";
import type { DarvoInstance } from "./storeInstanceTypes";

/** What the bindings need of a store instance. */
type QueryRowsSource = Pick<DarvoInstance, "loadQuery" | "subscribeQuery" | "getQueryRows">;

const DarvoContext = createContext<QueryRowsSource | null>(null);

export const DarvoProvider = ({
  value,
  children,
}: {
  readonly value: QueryRowsSource;
  readonly children?: ReactNode;
}) => <DarvoContext value={value}>{children}</DarvoContext>;

const useDarvoContext = (): QueryRowsSource => {
  const instance = useContext(DarvoContext);
  if (!instance)
    throw new Error(
      "Could not find Darvo context value. Ensure the component is wrapped in an <DarvoProvider>.",
    );
  return instance;
};

interface QueryRowsOptions {
  /** Read the rows without re-rendering when they change. */
  readonly once?: boolean;
  /** Wait for this promise instead of loading the query. */
  readonly promise?: Promise<QueryRows>;
}

/**
 * The rows of a query; suspends until the first answer has arrived, then
 * re-renders whenever the rows become a different list.
 */
export const useQueryRows = (
  query: SerializedQuery,
  options: QueryRowsOptions = {},
): QueryRows => {
  const instance = useDarvoContext();
  // A fulfilled load carries its status and value, so `use` returns at once.
  use(options.promise ?? instance.loadQuery(query));
  return useSubscribedRows(query, options);
};

/** The current rows of a query without waiting. */
export const useSubscribedRows = (
  query: SerializedQuery,
  options: Pick<QueryRowsOptions, "once"> = {},
): QueryRows => {
  const instance = useDarvoContext();
  const once = useRef(options.once === true).current;

  useEffect(() => {
    if (!once) return;
    return instance.subscribeQuery(query)(() => {});
  }, [once, instance, query]);

  const subscribe = useCallback(
    (onChange: () => void) =>
      once ? () => {} : instance.subscribeQuery(query)(onChange),
    [once, instance, query],
  );
  const getSnapshot = useCallback(() => instance.getQueryRows(query), [instance, query]);
  return useSyncExternalStore(subscribe, getSnapshot, getSnapshot);
};
