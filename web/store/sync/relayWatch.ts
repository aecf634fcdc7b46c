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
 * that ends in agreement confirms it, and so does one whose ranges show the
 * relay holding every local change while it goes on over what the relay
 * holds beyond them, which this side may never take. A relay that answers
 * no probe for a while has its connection reopened; one that answers but
 * confirms nothing for two minutes is reported, and so is one that cannot be
 * reached while local changes wait for it two minutes (they are kept here).
 *
 * An exchange that goes round without getting anywhere is given up (a
 * stall). Probes go on meanwhile, each with just enough rounds to show
 * whether the relay gets somewhere now, and the full exchange is tried again
 * on the same connection after a wait that doubles with each stall.
 */
import type { Id } from "../types/id";

export interface SyncTimers {
  readonly setTimeout: (callback: () => void, millis: number) => unknown;
  readonly clearTimeout: (handle: unknown) => void;
}

export const defaultSyncTimers: SyncTimers = {
  setTimeout: (callback, millis) => setTimeout(callback, millis),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const relayWatchLimits = {
  /** Between probes while local changes are not known to have arrived. */
  probeInterval: 10_000,
  /** Without any message after a probe for this long, the connection is reopened. */
  silenceLimit: 45_000,
  /** Answers in a row that neither stored nor sent anything new before reconciliation gives up. */
  quietRounds: 20,
  /**
   * Local changes waiting this long for the relay to confirm them are
   * reported. The wait runs on across reconnections: a relay that closes
   * the connection before it confirms cannot put the report off. Local
   * changes that wait this long while there is no connection report the
   * relay as out of reach.
   */
  unconfirmedLimit: 120_000,
  /**
   * Of the time between two connections, at most this much counts toward
   * that wait: the longest pause before the next attempt (30 s, jittered up
   * by half). Beyond it the relay was out of reach, and no relay is to blame
   * for changes made or waiting while the device was offline.
   */
  reconnectGap: 45_000,
  /** The first wait after a stall before the exchange is tried again; each stall doubles it. */
  firstStallWait: 60_000,
  longestStallWait: 3_600_000,
  /** The longest a timer is set for; a later time is reached in steps. */
  longestWait: 2 ** 31 - 1,
} as const;

export const stallWait = (stalls: number): number =>
  Math.min(relayWatchLimits.firstStallWait * 2 ** Math.max(0, Math.min(stalls - 1, 30)), relayWatchLimits.longestStallWait);

/**
 * Rounds without progress a probe gets while the owner's exchange is
 * stalled: a relay that behaves has this side split its description until a
 * stretch is short enough to list, and then send what the relay lacks.
 */
export const probeQuietRounds = (size: number): number =>
  1 + Math.max(1, Math.ceil(Math.log(Math.max(1, size / 32)) / Math.log(16)));

interface ReconciliationStalledError {
  readonly type: "ReconciliationStalledError";
  readonly ownerId: Id;
  readonly rounds: number;
}

/**
 * Why local changes have waited long: the relay takes them without
 * confirming them, or it cannot be reached (since `since`: when the
 * connection went, or was first tried).
 */
export interface RelayReport {
  readonly kind: "unconfirmed" | "unreachable";
  readonly since: number;
}

interface RelayWatchDeps {
  readonly now: () => number;
  readonly timers: SyncTimers;
  readonly isOpen: () => boolean;
  /** Sends a probe for the owner; false when it could not be sent. */
  readonly probe: (ownerId: Id) => boolean;
  /** Starts the owner's exchange afresh with the description of all it holds; false when it could not be sent. */
  readonly resync: (ownerId: Id) => boolean;
  /** Closes the connection so that it is opened again. */
  readonly reconnect: () => void;
  readonly onStalled: (error: ReconciliationStalledError) => void;
  /**
   * The owner's local changes have waited long for the relay, for the reason
   * given; null once the relay has confirmed them after that report.
   */
  readonly onReport: (ownerId: Id, report: RelayReport | null) => void;
}

interface OwnerWatch {
  /** Local changes were sent (or left for later) and no exchange since has confirmed them. */
  unconfirmed: boolean;
  /** When the oldest of them was sent, or made while there was no connection. */
  unconfirmedSince: number;
  /** Of the time since then, how long the relay was out of reach past a reconnection's pause. */
  unreachable: number;
  /** What was last reported of them. */
  reported: RelayReport["kind"] | null;
  changesSeq: number;
  probeSeq: number;
  nextProbeAt: number;
  /** A received change waits for the clock until then. */
  retryAt: number | null;
  /** The current exchange was given up: what the relay sends for it is not answered. */
  dropped: boolean;
  /** Stalls on this connection since the last progress. */
  stalls: number;
  /** After a stall: when the full exchange is tried again. */
  stalledUntil: number | null;
  /** The current exchange is a probe into a stall, with its few rounds. */
  probing: boolean;
  quietRounds: number;
  /** When this side last answered the relay in an exchange that has not ended. */
  answeredAt: number | null;
  /** Changes this connection's reconciliations handed to the relay. */
  sentByReconciliation: number;
}

export interface RelayWatch {
  /** The connection opened: everything that belongs to a connection starts afresh, but what waits to be confirmed. */
  readonly opened: () => void;
  /** The connection closed. */
  readonly closed: () => void;
  /** Any message arrived on the connection. */
  readonly heard: () => void;
  /** Local changes for the owner were handed to the socket, or could not be. */
  readonly changesSent: (ownerId: Id) => void;
  /** A received change for the owner can be stored from `at` on. */
  readonly retryAt: (ownerId: Id, at: number) => void;
  /** The owner's exchange ended with nothing left to send. */
  readonly settled: (ownerId: Id) => void;
  /**
   * The relay showed that it holds every local change of the owner, though
   * the exchange goes on for what it holds beyond them.
   */
  readonly holdsLocal: (ownerId: Id) => void;
  /**
   * The owner's exchange goes on with an answer that sent `sent` changes,
   * after one that stored the index at `size` timestamps, `grown` of them new
   * (or newly remembered as rejected).
   * False when the exchange was given up and the answer must not be sent.
   */
  readonly answering: (ownerId: Id, round: { readonly grown: number; readonly sent: number; readonly size: number }) => boolean;
  /** The relay refused the owner's changes with an error code: probing cannot change that. */
  readonly refused: (ownerId: Id) => void;
  readonly isStalled: (ownerId: Id) => boolean;
  readonly forget: (ownerId: Id) => void;
  readonly dispose: () => void;
}

export const createRelayWatch = (deps: RelayWatchDeps): RelayWatch => {
  const owners = new Map<Id, OwnerWatch>();
  let seq = 0;
  let timer: unknown = null;
  /** When the oldest probe still without any answer was sent. */
  let silentSince: number | null = null;
  /** Since when there has been no connection; null while one is open or its closing went unseen. */
  let closedAt: number | null = deps.now();
  let disposed = false;

  const watch = (ownerId: Id): OwnerWatch => {
    let owner = owners.get(ownerId);
    if (!owner) {
      owner = {
        unconfirmed: false,
        unconfirmedSince: 0,
        unreachable: 0,
        reported: null,
        changesSeq: 0,
        probeSeq: 0,
        nextProbeAt: 0,
        retryAt: null,
        dropped: false,
        stalls: 0,
        stalledUntil: null,
        probing: false,
        quietRounds: 0,
        answeredAt: null,
        sentByReconciliation: 0,
      };
      owners.set(ownerId, owner);
    }
    return owner;
  };

  /** A fresh exchange is under way: its answers are sent again. */
  const startExchange = (owner: OwnerWatch, probing: boolean) => {
    owner.dropped = false;
    owner.quietRounds = 0;
    owner.probing = probing;
  };

  const confirmed = (ownerId: Id, owner: OwnerWatch) => {
    owner.unconfirmed = false;
    if (owner.reported === null) return;
    owner.reported = null;
    deps.onReport(ownerId, null);
  };

  const report = (ownerId: Id, owner: OwnerWatch, kind: RelayReport["kind"], since: number) => {
    owner.reported = kind;
    deps.onReport(ownerId, { kind, since });
  };

  /** The relay got somewhere: a stall is over. */
  const unstalled = (owner: OwnerWatch) => {
    owner.stalls = 0;
    owner.stalledUntil = null;
    owner.probing = false;
  };

  const reportDue = (owner: OwnerWatch): number =>
    owner.unconfirmedSince + owner.unreachable + relayWatchLimits.unconfirmedLimit;

  /** While there is no connection: when the owner's waiting changes make the relay reported as out of reach. */
  const unreachableDue = (owner: OwnerWatch): number =>
    !owner.unconfirmed || owner.reported === "unreachable" || closedAt === null
      ? Infinity
      : Math.max(closedAt, owner.unconfirmedSince) + relayWatchLimits.unconfirmedLimit;

  const schedule = () => {
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = null;
    if (disposed) return;
    let next = Infinity;
    // Closed: nothing goes out until the next opening, which schedules again; only the wait is watched.
    if (!deps.isOpen()) {
      for (const owner of owners.values()) next = Math.min(next, unreachableDue(owner));
      if (next !== Infinity) timer = deps.timers.setTimeout(tick, Math.min(Math.max(0, next - deps.now()), relayWatchLimits.longestWait));
      return;
    }
    for (const owner of owners.values()) {
      if (owner.unconfirmed) {
        next = Math.min(next, owner.nextProbeAt);
        if (owner.reported !== "unconfirmed") next = Math.min(next, reportDue(owner));
      }
      if (owner.retryAt !== null) next = Math.min(next, owner.retryAt);
      if (owner.stalledUntil !== null) next = Math.min(next, owner.stalledUntil);
    }
    if (next === Infinity) return;
    if (silentSince !== null) next = Math.min(next, silentSince + relayWatchLimits.silenceLimit);
    const wait = Math.min(Math.max(0, next - deps.now()), relayWatchLimits.longestWait);
    timer = deps.timers.setTimeout(tick, wait);
  };

  const tick = () => {
    timer = null;
    if (disposed) return;
    const now = deps.now();
    if (!deps.isOpen()) {
      for (const [ownerId, owner] of owners) {
        if (now >= unreachableDue(owner)) report(ownerId, owner, "unreachable", closedAt ?? now);
      }
      schedule();
      return;
    }
    if (silentSince !== null && now - silentSince >= relayWatchLimits.silenceLimit) {
      silentSince = null;
      deps.reconnect();
      return;
    }
    for (const [ownerId, owner] of owners) {
      if (owner.unconfirmed && owner.reported !== "unconfirmed" && now >= reportDue(owner)) {
        report(ownerId, owner, "unconfirmed", owner.unconfirmedSince);
      }
      const retryDue = owner.retryAt !== null && now >= owner.retryAt;
      const probeDue = owner.unconfirmed && now >= owner.nextProbeAt;
      const stallOver = owner.stalledUntil !== null && now >= owner.stalledUntil;
      if (!retryDue && !probeDue && !stallOver) continue;
      // An exchange under way gets to finish first; a second one would only repeat it.
      if (!owner.dropped && owner.answeredAt !== null && now - owner.answeredAt < relayWatchLimits.probeInterval) {
        owner.nextProbeAt = owner.answeredAt + relayWatchLimits.probeInterval;
        if (retryDue) owner.retryAt = owner.nextProbeAt;
        if (stallOver) owner.stalledUntil = owner.nextProbeAt;
        continue;
      }
      if (retryDue) owner.retryAt = null;
      // Also after a failed send: the next try waits its turn.
      owner.nextProbeAt = now + relayWatchLimits.probeInterval;
      if (stallOver) {
        owner.stalledUntil = null;
        if (!deps.resync(ownerId)) continue;
        startExchange(owner, false);
      } else {
        if (!deps.probe(ownerId)) continue;
        startExchange(owner, owner.stalledUntil !== null);
      }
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
        startExchange(owner, false);
        unstalled(owner);
        owner.answeredAt = null;
        owner.sentByReconciliation = 0;
        if (owner.unconfirmed && closedAt !== null) {
          const gap = now - Math.max(closedAt, owner.unconfirmedSince);
          owner.unreachable += Math.max(0, gap - relayWatchLimits.reconnectGap);
        }
        // The sync request that opens the connection may go unanswered when all is equal.
        owner.nextProbeAt = now + relayWatchLimits.probeInterval;
      }
      closedAt = null;
      schedule();
    },

    closed: () => {
      closedAt ??= deps.now();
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
      owner.unconfirmedSince = deps.now();
      owner.unreachable = 0;
      owner.nextProbeAt = deps.now() + relayWatchLimits.probeInterval;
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
      unstalled(owner);
      if (owner.unconfirmed && owner.probeSeq > owner.changesSeq) confirmed(ownerId, owner);
      schedule();
    },

    holdsLocal: (ownerId) => {
      const owner = watch(ownerId);
      if (!owner.unconfirmed || owner.probeSeq <= owner.changesSeq) return;
      confirmed(ownerId, owner);
      schedule();
    },

    answering: (ownerId, { grown, sent, size }) => {
      const owner = watch(ownerId);
      if (owner.dropped) return false;
      owner.sentByReconciliation += sent;
      // Sending counts only while it could still be news: a relay that keeps
      // asking for what it was given is not getting anywhere.
      const progressed = grown > 0 || (sent > 0 && owner.sentByReconciliation <= size);
      if (progressed) unstalled(owner);
      owner.quietRounds = progressed ? 0 : owner.quietRounds + 1;
      const limit = owner.probing ? probeQuietRounds(size) : relayWatchLimits.quietRounds;
      if (owner.quietRounds < limit) {
        owner.answeredAt = deps.now();
        return true;
      }
      owner.dropped = true;
      owner.answeredAt = null;
      // A probe into a stall that got nowhere either leaves the wait as it is.
      if (!owner.probing) {
        owner.stalls++;
        owner.stalledUntil = deps.now() + stallWait(owner.stalls);
        deps.onStalled({ type: "ReconciliationStalledError", ownerId, rounds: owner.quietRounds });
      }
      schedule();
      return false;
    },

    refused: (ownerId) => {
      const owner = watch(ownerId);
      owner.answeredAt = null;
      if (!owner.unconfirmed) return;
      confirmed(ownerId, owner);
      schedule();
    },

    isStalled: (ownerId) => owners.get(ownerId)?.stalledUntil != null,

    forget: (ownerId) => {
      const owner = owners.get(ownerId);
      if (owner?.reported) deps.onReport(ownerId, null);
      owners.delete(ownerId);
      schedule();
    },

    dispose: () => {
      disposed = true;
      schedule();
    },
  };
};
