/**
 * The statements of the timestamp skiplist in `darvo_timestamp`. Every row is
 * a node whose level `l` is its highest; its `c`, `h1` and `h2` are the count
 * and fingerprint of its span: the timestamps after the nearest earlier node
 * of level `l` or more, up to and including itself. Walks go from the top
 * level down and, per level, step over nodes of exactly that level, whose
 * spans then tile the stretch between the bounds of the walk.
 *
 * Each step of a walk is one seek on `darvo_timestamp_index`
 * (ownerId, l, t, ...). Inside SQL, a XOR b is written (a | b) - (a & b).
 */
import { sqlStatement, type RawSql, type SqlQuery } from "../sql/sql";
import type { FingerprintHalves } from "./timestampFingerprint";

const { raw } = sqlStatement;

const xor = (a: string, b: string) => raw(`((${a} | ${b}) - (${a} & ${b}))`);

/** Above every stored timestamp: millis never reach 2^48 − 1. */
const top = raw("x'ffffffffffffffffffffffffffffffff'");

/** Before every stored timestamp. */
const start = raw("x''");

/** The owner's highest node level, null without nodes. */
const topLevel = (owner: Uint8Array): SqlQuery =>
  sqlStatement`(select max(l) from darvo_timestamp where ownerId = ${owner})`;

type Bound = Uint8Array | RawSql;

/**
 * The first node of exactly `level` after `after` and before `before` (or
 * at it, with `through`): one seek on the covering index.
 */
const firstOfLevel = (owner: Uint8Array, level: string, after: Bound, before: Bound, through = false): SqlQuery =>
  sqlStatement`(
      select t from darvo_timestamp
      where ownerId = ${owner} and l = ${raw(level)} and t > ${after} and t ${raw(through ? "<=" : "<")} ${before}
      order by t limit 1)`;

/** One step of a walk: `n` is the next node of the walk's current level, or nulls when there is none. */
const stepOfWalk = (owner: Uint8Array, after: Bound, before: Bound, through = false): SqlQuery => sqlStatement`
    left join darvo_timestamp n on n.ownerId = ${owner} and n.l = w.level
      and n.t = ${firstOfLevel(owner, "w.level", after, before, through)}`;

export const insertNode = (
  owner: Uint8Array,
  t: Uint8Array,
  level: number,
  span: (FingerprintHalves & { readonly c: number }) | null,
): SqlQuery => sqlStatement.prepared`
  insert into darvo_timestamp ("ownerId", "t", "h1", "h2", "c", "l")
  values (${owner}, ${t}, ${span?.h1 ?? null}, ${span?.h2 ?? null}, ${span?.c ?? null}, ${level})
  on conflict do nothing`;

/**
 * Appends t as a node of level n > 1: its span is t and every node stepped
 * over below level n on the way to the end.
 */
export const appendNodeAfterWalk = (
  owner: Uint8Array,
  t: Uint8Array,
  level: number,
  tFingerprint: FingerprintHalves,
): SqlQuery => sqlStatement.prepared`
  with recursive walk(level, pos, h1, h2, c) as (
    select ifnull(${topLevel(owner)}, 0), ${start}, 0, 0, 0
    union all
    select
      iif(n.t is null, w.level - 1, w.level),
      ifnull(n.t, w.pos),
      iif(n.t is not null and w.level < ${level}, ${xor("w.h1", "n.h1")}, w.h1),
      iif(n.t is not null and w.level < ${level}, ${xor("w.h2", "n.h2")}, w.h2),
      iif(n.t is not null and w.level < ${level}, w.c + n.c, w.c)
    from walk w
    ${stepOfWalk(owner, raw("w.pos"), t)}
    where w.level > 0
  )
  insert into darvo_timestamp ("ownerId", "t", "h1", "h2", "c", "l")
  select ${owner}, ${t},
    ((${tFingerprint.h1} | h1) - (${tFingerprint.h1} & h1)),
    ((${tFingerprint.h2} | h2) - (${tFingerprint.h2} & h2)),
    c + 1, ${level}
  from walk where level = 0
  on conflict do nothing`;

/**
 * After t was inserted with level n, adds it to the nodes after it whose
 * span now holds it: per level above n, the first node of exactly that level
 * after t that lies before every node found at a higher level.
 */
export const addToFollowingSpans = (
  owner: Uint8Array,
  t: Uint8Array,
  level: number,
  tFingerprint: FingerprintHalves,
): SqlQuery => sqlStatement.prepared`
  with recursive found(level, bound, kept) as (
    select ${topLevel(owner)}, ${top}, null
    union all
    select f.level - 1, ifnull(f.kept, f.bound), ${firstOfLevel(owner, "f.level", t, raw("ifnull(f.kept, f.bound)"))}
    from found f where f.level > ${level}
  )
  update darvo_timestamp set
    h1 = ((${tFingerprint.h1} | h1) - (${tFingerprint.h1} & h1)),
    h2 = ((${tFingerprint.h2} | h2) - (${tFingerprint.h2} & h2)),
    c = c + 1
  where ownerId = ${owner} and t in (select kept from found where kept is not null)`;

/**
 * After t was inserted with level n > 1 and an empty span, fills its span
 * and repairs the nodes after it:
 * - walk to t, recording the nodes stepped over below level n: they tile
 *   the stretch from the last node of level n or more before t up to t;
 * - A(L), per level present, is the running XOR and count over the recorded
 *   nodes and t, ordered by level, after the last node of level L;
 * - t's span is A(n);
 * - the first node X after t of each level above the lowest present: when
 *   its level is above n its span gains t; otherwise its span now begins at
 *   t and loses A(L′), L′ the highest level present below X's.
 */
export const splitSpansAroundNode = (
  owner: Uint8Array,
  t: Uint8Array,
  level: number,
  tFingerprint: FingerprintHalves,
): SqlQuery => sqlStatement.prepared`
  with recursive
  walk(level, pos, rl, rh1, rh2, rc) as (
    select ${topLevel(owner)}, ${start}, null, null, null, null
    union all
    select
      iif(n.t is null, w.level - 1, w.level),
      ifnull(n.t, w.pos),
      iif(n.t is not null and w.level < ${level}, w.level, null),
      n.h1, n.h2, n.c
    from walk w
    ${stepOfWalk(owner, raw("w.pos"), t)}
    where w.level > 0
  ),
  recorded(l, h1, h2, c) as materialized (
    select rl, rh1, rh2, rc from walk where rl is not null
    union all
    select ${level}, ${tFingerprint.h1}, ${tFingerprint.h2}, 1
  ),
  numbered(i, l, h1, h2, c) as materialized (
    select row_number() over (order by l), l, h1, h2, c from recorded
  ),
  running(i, l, h1, h2, c) as (
    select i, l, h1, h2, c from numbered where i = 1
    union all
    select nb.i, nb.l, ${xor("r.h1", "nb.h1")}, ${xor("r.h2", "nb.h2")}, r.c + nb.c
    from running r join numbered nb on nb.i = r.i + 1
  ),
  accumulated(l, h1, h2, c) as materialized (
    select l, h1, h2, c from running r
    where i = (select max(i) from running r2 where r2.l = r.l)
  ),
  found(level, nearest) as (
    select ${topLevel(owner)} + 1, null
    union all
    select f.level - 1, ifnull(${firstOfLevel(owner, "f.level - 1", t, raw(`ifnull(f.nearest, ${top.sql})`))}, f.nearest)
    from found f where f.level - 1 > (select min(l) from recorded)
  ),
  targets(t, l) as materialized (
    select distinct x.t, x.l from found f
    join darvo_timestamp x on x.ownerId = ${owner} and x.t = f.nearest
  ),
  spans(t, h1, h2, c, absolute) as (
    select ${t}, h1, h2, c, 1 from accumulated where l = ${level}
    union all
    select t, ${tFingerprint.h1}, ${tFingerprint.h2}, 1, 0 from targets where l > ${level}
    union all
    select x.t, a.h1, a.h2, -a.c, 0 from targets x
    join accumulated a on a.l = (select max(r.l) from recorded r where r.l < x.l)
    where x.l <= ${level}
  )
  update darvo_timestamp as d set
    h1 = iif(s.absolute, s.h1, ${xor("d.h1", "s.h1")}),
    h2 = iif(s.absolute, s.h2, ${xor("d.h2", "s.h2")}),
    c = iif(s.absolute, s.c, d.c + s.c)
  from spans s
  where d.ownerId = ${owner} and d.t = s.t`;

/**
 * The number of stored timestamps at or before `through`; with the top
 * bound, all of them. The walk stops as soon as it reaches `through`.
 */
export const countThrough = (owner: Uint8Array, through: Uint8Array | null): SqlQuery => {
  const bound = through ?? topBytes;
  return sqlStatement.prepared`
  with recursive walk(level, pos, total) as (
    select ${topLevel(owner)}, ${start}, 0
    union all
    select iif(n.t is null, w.level - 1, w.level), ifnull(n.t, w.pos), w.total + ifnull(n.c, 0)
    from walk w
    ${stepOfWalk(owner, raw("w.pos"), bound, true)}
    where w.level > 0 and w.pos != ${bound}
  )
  select ifnull(max(total), 0) as "total" from walk`;
};

const topBytes = new Uint8Array(16).fill(0xff);

export const firstAtOrAbove = (owner: Uint8Array, bound: Uint8Array): SqlQuery => sqlStatement.prepared`
  select t from darvo_timestamp where ownerId = ${owner} and t >= ${bound} order by t limit 1`;

/** The timestamp at a position (0-based), found by counting down the levels. */
export const timestampAtPosition = (owner: Uint8Array, position: number): SqlQuery => {
  const wanted = position + 1;
  return sqlStatement.prepared`
  with recursive walk(level, pos, lim, cnt) as (
    select ${topLevel(owner)}, ${start}, ${top}, 0
    union all
    select
      iif(n.t is null or w.cnt + n.c > ${wanted}, w.level - 1, w.level),
      iif(n.t is null or w.cnt + n.c > ${wanted}, w.pos, n.t),
      iif(n.t is not null and w.cnt + n.c > ${wanted}, n.t, w.lim),
      iif(n.t is null or w.cnt + n.c > ${wanted}, w.cnt, w.cnt + n.c)
    from walk w
    ${stepOfWalk(owner, raw("w.pos"), raw("w.lim"))}
    where w.cnt < ${wanted} and w.level > 0
  )
  select pos as "t" from walk where cnt = ${wanted}`;
};

export const timestampsAfter = (owner: Uint8Array, after: Uint8Array, limit: number): SqlQuery => sqlStatement`
  select t from darvo_timestamp where ownerId = ${owner} and t > ${after} order by t limit ${limit}`;

/**
 * For each position c (a JSON array): the fingerprint of the first c
 * timestamps and the first timestamp after them (null at the end).
 */
export const prefixFingerprints = (owner: Uint8Array, positions: ReadonlyArray<number>): SqlQuery =>
  sqlStatement.prepared`
  with recursive
  positions(i, c) as (select key, value from json_each(${JSON.stringify(positions)})),
  walk(i, c, level, lo, hi, cnt, h1, h2) as (
    select i, c, ${topLevel(owner)}, ${start}, ${top}, 0, 0, 0
    from positions
    union all
    select w.i, w.c,
      iif(n.t is not null and w.cnt + n.c <= w.c, w.level, w.level - 1),
      iif(n.t is not null and w.cnt + n.c <= w.c, n.t, w.lo),
      iif(n.t is not null and w.cnt + n.c <= w.c, w.hi, ifnull(n.t, w.hi)),
      iif(n.t is not null and w.cnt + n.c <= w.c, w.cnt + n.c, w.cnt),
      iif(n.t is not null and w.cnt + n.c <= w.c, ${xor("w.h1", "n.h1")}, w.h1),
      iif(n.t is not null and w.cnt + n.c <= w.c, ${xor("w.h2", "n.h2")}, w.h2)
    from walk w
    ${stepOfWalk(owner, raw("w.lo"), raw("w.hi"))}
    where w.cnt < w.c and w.level > 0
  )
  select i as "i", h1 as "h1", h2 as "h2", (
    select t from darvo_timestamp where ownerId = ${owner} and t > w.lo order by t limit 1) as "next"
  from walk w where cnt = c order by i`;
