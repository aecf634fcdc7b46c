/**
 * The last route, kept for 4 hours so a restart opens where the user left.
 * Every reader and writer ignores storage failures.
 */
export const navStateKey = "morvel-nav-state";
const navStateLifetimeMs = 14_400_000;

interface NavState {
  readonly path: string;
  readonly timestamp: number;
}

type Storage = Pick<globalThis.Storage, "getItem" | "setItem" | "removeItem">;

const localSettings = (): Storage | undefined => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
};

export const saveNavState = (
  pathname: string,
  search: string,
  now = Date.now(),
  storage: Storage | undefined = localSettings(),
): void => {
  try {
    storage?.setItem(navStateKey, JSON.stringify({ path: pathname + search, timestamp: now } satisfies NavState));
  } catch {
    // full or unavailable: the next start opens the recipes
  }
};

export const loadNavState = (now = Date.now(), storage: Storage | undefined = localSettings()): string | undefined => {
  try {
    const text = storage?.getItem(navStateKey);
    if (!text) return undefined;
    const saved = JSON.parse(text) as Partial<NavState> | null;
    if (typeof saved?.path !== "string" || typeof saved.timestamp !== "number") return undefined;
    if (now - saved.timestamp > navStateLifetimeMs) {
      storage?.removeItem(navStateKey);
      return undefined;
    }
    return saved.path;
  } catch {
    return undefined;
  }
};
