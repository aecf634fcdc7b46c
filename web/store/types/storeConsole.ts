/**
 * The store's logger, in the page and in the worker: everything but `error`
 * prints only while `enabled` is on (off unless the store asks for logging).
 */
export interface StoreConsole {
  enabled: boolean;
  readonly log: (...args: unknown[]) => void;
  readonly info: (...args: unknown[]) => void;
  readonly warn: (...args: unknown[]) => void;
  readonly error: (...args: unknown[]) => void;
  readonly debug: (...args: unknown[]) => void;
  readonly time: (label?: string) => void;
  readonly timeLog: (label?: string, ...args: unknown[]) => void;
  readonly timeEnd: (label?: string) => void;
  readonly dir: (item?: unknown, options?: unknown) => void;
  readonly table: (data?: unknown, columns?: string[]) => void;
  readonly count: (label?: string) => void;
  readonly countReset: (label?: string) => void;
  readonly assert: (condition?: boolean, ...args: unknown[]) => void;
  readonly trace: (...args: unknown[]) => void;
}

const gatedMethods = [
  "log",
  "info",
  "warn",
  "debug",
  "time",
  "timeLog",
  "timeEnd",
  "dir",
  "table",
  "count",
  "countReset",
  "assert",
  "trace",
] as const;

export const createStoreConsole = (target: Console = globalThis.console): StoreConsole => {
  const store = {
    enabled: false,
    error: (...args: unknown[]) => target.error(...args),
  } as { enabled: boolean } & Record<string, unknown>;
  for (const method of gatedMethods) {
    store[method] = (...args: unknown[]) => {
      if (!store.enabled) return;
      (target[method] as (...a: unknown[]) => void)(...args);
    };
  }
  return store as unknown as StoreConsole;
};
