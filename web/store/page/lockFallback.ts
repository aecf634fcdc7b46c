/**
 * Some web views ship without Web Locks. The store elects its database
 * worker through a lock, so such a page gets this in-page stand-in: every
 * lock is exclusive and requests wait in the page. It cannot coordinate
 * separate pages, so there each page elects itself.
 */

interface LockRecord {
  readonly name: string;
  readonly mode: "exclusive";
}

type LockHolder<T> = (lock: LockRecord) => T | PromiseLike<T>;

interface LocksFallback {
  request<T>(name: string, holder: LockHolder<T>): Promise<Awaited<T>>;
  request<T>(name: string, options: unknown, holder: LockHolder<T>): Promise<Awaited<T>>;
  query(): Promise<{ held: never[]; pending: never[] }>;
}

export const createLocksFallback = (): LocksFallback => {
  const releases = new Map<string, Promise<void>>();

  const request = async <T>(
    name: string,
    optionsOrHolder: unknown,
    maybeHolder?: LockHolder<T>,
  ): Promise<Awaited<T>> => {
    const holder = (typeof optionsOrHolder === "function" ? optionsOrHolder : maybeHolder) as
      | LockHolder<T>
      | undefined;
    if (typeof holder !== "function") throw new TypeError("A lock request needs a callback.");

    for (let held = releases.get(name); held; held = releases.get(name)) await held;

    let release!: () => void;
    releases.set(name, new Promise<void>((resolve) => (release = resolve)));
    try {
      return await holder({ name, mode: "exclusive" });
    } finally {
      releases.delete(name);
      release();
    }
  };

  return {
    request: request as LocksFallback["request"],
    query: () => Promise.resolve({ held: [], pending: [] }),
  };
};

/** Installs the stand-in on `navigator.locks` when the web view has none. */
export const installLocksFallback = (
  nav: { locks?: unknown } | undefined = globalThis.navigator as { locks?: unknown } | undefined,
): void => {
  if (!nav || nav.locks) return;
  Object.defineProperty(nav, "locks", {
    value: createLocksFallback(),
    configurable: true,
    enumerable: true,
  });
};
