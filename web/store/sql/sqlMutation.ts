/**
 * Whether SQL text writes, judged by words. The page uses it to refuse
 * queries that write; the worker uses it to decide how to step a prepared
 * statement. Page queries get a second, stricter check from the engine
 * itself when they run (see `SqliteDriver`).
 */

const mutationWords =
  /\b(?:alter|create|delete|drop|insert|replace|update|begin|commit|rollback|pragma|vacuum)\b/i;

const cacheLimit = 10_000;
const cache = new Map<string, boolean>();

export const isSqlMutation = (sql: string): boolean => {
  const cached = cache.get(sql);
  if (cached !== undefined) {
    // Re-inserting moves the entry to the most recently used end.
    cache.delete(sql);
    cache.set(sql, cached);
    return cached;
  }
  const withoutLineComments = sql.includes("--") ? sql.replace(/--[^\r\n]*/g, "") : sql;
  const answer = mutationWords.test(withoutLineComments);
  if (cache.size >= cacheLimit) {
    const leastRecent = cache.keys().next();
    if (!leastRecent.done) cache.delete(leastRecent.value);
  }
  cache.set(sql, answer);
  return answer;
};
