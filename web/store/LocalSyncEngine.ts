/**
 * Stamps and stores local changes without talking to any relay: the store
 * runs on this until the relay engine is wired in.
 */
import { applyMessages, type TimestampedChange } from "./ApplyChanges";
import { sendTimestamp } from "./Clock";
import type { CreateSync } from "./DbWorkerTypes";
import type { Id } from "./Id";
import { ok } from "./Result";
import { createTimestampIndex } from "./TimestampIndex";

export const createLocalSyncEngine: CreateSync = (deps, { appOwner, onError }) => {
  const timestampIndex = createTimestampIndex({ sqlite: deps.sqlite, random: deps.random, onStorageError: onError });
  const next = sendTimestamp({ time: deps.time, maxDrift: deps.maxDrift });
  return ok({
    useOwner: () => {},
    applyChanges: (changes) => {
      let timestamp = deps.clock.get();
      const groups = new Map<Id, TimestampedChange[]>();
      for (const { ownerId, ...change } of changes) {
        const stamped = next(timestamp);
        if (!stamped.ok) return stamped;
        timestamp = stamped.value;
        const owner = ownerId ?? appOwner.id;
        groups.set(owner, [...(groups.get(owner) ?? []), { timestamp, change }]);
      }
      for (const [owner, messages] of groups) {
        const applied = applyMessages({ sqlite: deps.sqlite, timestampIndex, dbSchema: deps.dbSchema }, owner, messages);
        if (!applied.ok) return applied;
      }
      return deps.clock.save(timestamp);
    },
  });
};
