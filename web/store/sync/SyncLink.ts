/**
 * What the engine watches on one relay connection besides the messages
 * themselves: whether the relay has taken the local changes sent to it,
 * whether it still answers, and whether a reconciliation gets anywhere.
 *
 * A changes request gets no answer, and neither does a sync request when
 * both sides agree, so silence alone says nothing. After local changes the
 * engine therefore probes: a request whose one range has a random
 * fingerprint, which any relay answers with a description of everything it
 * holds. The exchange that follows brings over whatever the relay lacks; one
 * that ends in agreement confirms it. A relay that answers no probe for a
 * while has its connection reopened.
 */
import type { Id } from "../types/Id";

export interface SyncTimers {
  readonly setTimeout: (callback: () => void, millis: number) => unknown;
  readonly clearTimeout: (handle: unknown) => void;
}

export const defaultSyncTimers: SyncTimers = {
  setTimeout: (callback, millis) => setTimeout(callback, millis),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const syncLinkLimits = {
  /** Between probes while local changes are not known to have arrived. */
  probeInterval: 10_000,
  /** Without any message after a probe for this long, the connection is reopened. */
  silenceLimit: 45_000,
  /** Answers in a row that neither stored nor sent anything new before reconciliation gives up. */
  quietRounds: 20,
  /** The longest a timer is set for; a later time is reached in steps. */
  longestWait: 2 ** 31 - 1,
} as const;

export interface ReconciliationStalledError {
  readonly type: "ReconciliationStalledError";
  readonly ownerId: Id;
  readonly rounds: number;
}

export interface SyncLinkDeps {
  readonly now: () => number;
  readonly timers: SyncTimers;
  readonly isOpen: () => boolean;
  /** Sends a probe for the owner; false when it could not be sent. */
  readonly probe: (ownerId: Id) => boolean;
  /** Closes the connection so that it is opened again. */
  readonly reconnect: () => void;
  readonly onStalled: (error: ReconciliationStalledError) => void;
}

interface OwnerWatch {
  /** Local changes were sent (or left for later) and no exchange since has confirmed them. */
  unconfirmed: boolean;
  changesSeq: number;
  probeSeq: number;
  nextProbeAt: number;
  /** A received change waits for the clock until then. */
  retryAt: number | null;
  stalled: boolean;
  quietRounds: number;
  /** When this side last answered the relay in an exchange that has not ended. */
  answeredAt: number | null;
  /** Changes this connection's reconciliations handed to the relay. */
  sentByReconciliation: number;
}

export interface SyncLink {
  /** The connection opened: everything that belongs to a connection starts afresh. */
  readonly opened: () => void;
  /** Any message arrived on the connection. */
  readonly heard: () => void;
  /** Local changes for the owner were handed to the socket, or could not be. */
  readonly changesSent: (ownerId: Id) => void;
  /** A received change for the owner can be stored from `at` on. */
  readonly retryAt: (ownerId: Id, at: number) => void;
  /** The owner's exchange ended with nothing left to send. */
  readonly settled: (ownerId: Id) => void;
  /**
   * The owner's exchange goes on with an answer that sent `sent` changes,
   * after one that stored the index at `size` timestamps, `grown` of them new.
   * False when reconciliation has stalled and the answer must not be sent.
   */
  readonly answering: (ownerId: Id, round: { readonly grown: number; readonly sent: number; readonly size: number }) => boolean;
  /** The relay refused the owner's changes with an error code: probing cannot change that. */
  readonly refused: (ownerId: Id) => void;
  readonly isStalled: (ownerId: Id) => boolean;
  readonly forget: (ownerId: Id) => void;
  readonly dispose: () => void;
}

export const createSyncLink = (deps: SyncLinkDeps): SyncLink => {
  const owners = new Map<Id, OwnerWatch>();
  let seq = 0;
  let timer: unknown = null;
  /** When the oldest probe still without any answer was sent. */
  let silentSince: number | null = null;
  let disposed = false;

  const watch = (ownerId: Id): OwnerWatch => {
    let owner = owners.get(ownerId);
    if (!owner) {
      owner = {
        unconfirmed: false,
        changesSeq: 0,
        probeSeq: 0,
        nextProbeAt: 0,
        retryAt: null,
        stalled: false,
        quietRounds: 0,
        answeredAt: null,
        sentByReconciliation: 0,
      };
      owners.set(ownerId, owner);
    }
    return owner;
  };

  const schedule = () => {
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = null;
    if (disposed) return;
    let next = Infinity;
    for (const owner of owners.values()) {
      if (owner.stalled) continue;
      if (owner.unconfirmed) next = Math.min(next, owner.nextProbeAt);
      if (owner.retryAt !== null) next = Math.min(next, owner.retryAt);
    }
    if (next === Infinity) return;
    if (silentSince !== null) next = Math.min(next, silentSince + syncLinkLimits.silenceLimit);
    const wait = Math.min(Math.max(0, next - deps.now()), syncLinkLimits.longestWait);
    timer = deps.timers.setTimeout(tick, wait);
  };

  const tick = () => {
    timer = null;
    // Closed: the next opening reconciles and schedules again.
    if (disposed || !deps.isOpen()) return;
    const now = deps.now();
    if (silentSince !== null && now - silentSince >= syncLinkLimits.silenceLimit) {
      silentSince = null;
      deps.reconnect();
      return;
    }
    for (const [ownerId, owner] of owners) {
      if (owner.stalled) continue;
      const retryDue = owner.retryAt !== null && now >= owner.retryAt;
      const probeDue = owner.unconfirmed && now >= owner.nextProbeAt;
      if (!retryDue && !probeDue) continue;
      // An exchange under way gets to finish first; a second one would only repeat it.
      if (owner.answeredAt !== null && now - owner.answeredAt < syncLinkLimits.probeInterval) {
        owner.nextProbeAt = owner.answeredAt + syncLinkLimits.probeInterval;
        if (retryDue) owner.retryAt = owner.nextProbeAt;
        continue;
      }
      if (retryDue) owner.retryAt = null;
      // Also after a failed send: the next try waits its turn.
      owner.nextProbeAt = now + syncLinkLimits.probeInterval;
      if (!deps.probe(ownerId)) continue;
      owner.probeSeq = ++seq;
      silentSince ??= now;
    }
    schedule();
  };

  return {
    opened: () => {
      silentSince = null;
      const now = deps.now();
      for (const owner of owners.values()) {
        owner.stalled = false;
        owner.quietRounds = 0;
        owner.answeredAt = null;
        owner.sentByReconciliation = 0;
        // The sync request that opens the connection may go unanswered when all is equal.
        owner.nextProbeAt = now + syncLinkLimits.probeInterval;
      }
      schedule();
    },

    heard: () => {
      if (silentSince === null) return;
      silentSince = null;
      schedule();
    },

    changesSent: (ownerId) => {
      const owner = watch(ownerId);
      owner.changesSeq = ++seq;
      if (owner.unconfirmed) return;
      owner.unconfirmed = true;
      owner.nextProbeAt = deps.now() + syncLinkLimits.probeInterval;
      schedule();
    },

    retryAt: (ownerId, at) => {
      const owner = watch(ownerId);
      owner.retryAt = Math.min(owner.retryAt ?? Infinity, at);
      schedule();
    },

    settled: (ownerId) => {
      const owner = watch(ownerId);
      owner.quietRounds = 0;
      owner.answeredAt = null;
      if (owner.unconfirmed && owner.probeSeq > owner.changesSeq) {
        owner.unconfirmed = false;
        schedule();
      }
    },

    answering: (ownerId, { grown, sent, size }) => {
      const owner = watch(ownerId);
      if (owner.stalled) return false;
      owner.sentByReconciliation += sent;
      // Sending counts only while it could still be news: a relay that keeps
      // asking for what it was given is not getting anywhere.
      const progressed = grown > 0 || (sent > 0 && owner.sentByReconciliation <= size);
      owner.quietRounds = progressed ? 0 : owner.quietRounds + 1;
      if (owner.quietRounds < syncLinkLimits.quietRounds) {
        owner.answeredAt = deps.now();
        return true;
      }
      owner.stalled = true;
      deps.onStalled({ type: "ReconciliationStalledError", ownerId, rounds: owner.quietRounds });
      schedule();
      return false;
    },

    refused: (ownerId) => {
      const owner = watch(ownerId);
      owner.answeredAt = null;
      if (!owner.unconfirmed) return;
      owner.unconfirmed = false;
      schedule();
    },

    isStalled: (ownerId) => owners.get(ownerId)?.stalled ?? false,

    forget: (ownerId) => {
      owners.delete(ownerId);
      schedule();
    },

    dispose: () => {
      disposed = true;
      schedule();
    },
  };
};
