/**
 * Which pages of a SQLite database file to fetch together. SQLite asks the
 * file for one page at a time, and a table's pages lie scattered among the
 * other tables' pages, so reading a table or an index through was one round
 * trip to the shell per page. Every B-tree page names the pages SQLite may
 * read after it: its children, and the first overflow page of each of its
 * cells, with the length of its chain; an overflow page names the next one.
 * So a chain's pages come with its first, and once SQLite reads a second
 * of the pages one page names, or reads them in order, more of them come in
 * the same request.
 *
 * Only which bytes are fetched depends on this, never what a read returns: a
 * page read before a later write, or garbage, only makes a useless fetch.
 */

/** Page types of the file format's B-tree pages. */
const indexInterior = 2;
const tableInterior = 5;
const indexLeaf = 10;
const tableLeaf = 13;

const u16 = (page: Uint8Array, at: number) => (page[at]! << 8) | page[at + 1]!;
const u32 = (page: Uint8Array, at: number) => ((page[at]! << 24) >>> 0) + (page[at + 1]! << 16) + (page[at + 2]! << 8) + page[at + 3]!;

/** A varint of the file format at `at`: its value (exact up to 2^53) and length. */
const varint = (page: Uint8Array, at: number): [number, number] => {
  let value = 0;
  for (let i = 0; i < 8; i++) {
    const byte = page[at + i] ?? 0;
    value = value * 128 + (byte & 0x7f);
    if (byte < 0x80) return [value, i + 1];
  }
  return [value * 256 + (page[at + 8] ?? 0), 9];
};

/** What a B-tree page points at (1-based page numbers, unchecked), in key order. */
interface NamedPages {
  readonly children: number[];
  /** The first overflow page of each cell whose row runs over, and how many pages its chain has. */
  readonly overflow: number[];
  readonly chainLengths: number[];
}

const nothingNamed: NamedPages = { children: [], overflow: [], chainLengths: [] };

/**
 * The pages a B-tree page points at; nothing for any other page. `usable`
 * is the page size less the reserved bytes.
 */
const pagesNamedBy = (page: Uint8Array, pageNumber: number, usable: number): NamedPages => {
  const base = pageNumber === 1 ? 100 : 0;
  const type = page[base];
  if (type !== indexInterior && type !== tableInterior && type !== indexLeaf && type !== tableLeaf) return nothingNamed;
  const interior = type === indexInterior || type === tableInterior;
  const cells = u16(page, base + 3);
  const header = base + (interior ? 12 : 8);
  if (header + 2 * cells > usable) return nothingNamed;
  const named: NamedPages = { children: [], overflow: [], chainLengths: [] };
  const maxLocal = type === tableLeaf ? usable - 35 : Math.floor(((usable - 12) * 64) / 255) - 23;
  const minLocal = Math.floor(((usable - 12) * 32) / 255) - 23;
  for (let i = 0; i < cells; i++) {
    let at = u16(page, header + 2 * i);
    if (at < header || at + 4 > usable) return nothingNamed;
    if (interior) {
      named.children.push(u32(page, at));
      at += 4;
    }
    if (type === tableInterior) continue;
    const [payload, length] = varint(page, at);
    at += length;
    if (type === tableLeaf) at += varint(page, at)[1];
    if (payload <= maxLocal) continue;
    let local = minLocal + ((payload - minLocal) % (usable - 4));
    if (local > maxLocal) local = minLocal;
    if (at + local + 4 > usable) continue;
    named.overflow.push(u32(page, at + local));
    named.chainLengths.push(Math.ceil((payload - local) / (usable - 4)));
  }
  // The right-most child holds the keys after every cell's.
  if (interior) named.children.push(u32(page, base + 8));
  return named;
};

/**
 * The first batch of a group of pages, doubled with each batch after it:
 * small while SQLite may only be looking rows up (a binary search reads a
 * few of a page's cells), large once it walks through them in order.
 */
const firstBatch = 2;
const firstWalkedBatch = 64;
/**
 * Pages remembered at most (2 GiB of 8 KiB pages, some 16 MiB of memory);
 * past it all is forgotten and learnt again from the pages fetched next.
 */
const maxKnownPages = 1 << 18;
/** The longest chain of overflow pages fetched with its first (512 KiB). */
const maxChainRun = 64;
/** How near their start a walk enters the children of siblings it fetched, to walk on through them. */
const walkEntry = 2;

/**
 * Pages one page named of one kind, in key order: its children, or the
 * overflow pages of its cells. Siblings fetched in one walk share theirs.
 */
interface Group {
  readonly pages: number[];
  /** Where the last page missing from the cache was. */
  last: number;
  misses: number;
  /** How many to fetch with the next one missing. */
  batch: number;
  /** SQLite reads them in order: the next ones come with the first one missing. */
  walked: boolean;
  /** Walked because the pages naming them were: holds if the walk enters them at their start. */
  inherited: boolean;
}
const group = (walked: boolean, inherited: boolean): Group => ({
  pages: [],
  last: -2,
  misses: 0,
  batch: walked ? firstWalkedBatch : firstBatch,
  walked,
  inherited,
});

/** What has been learnt of the file's pages, in page numbers from 1. */
export class PageReadAhead {
  /** Usable bytes of a page, once the first page was seen; 0 while unknown or when pages are not blocks. */
  #usable = 0;
  /** The group each page was last named in, and its place there. */
  readonly #namedIn = new Map<number, { readonly group: Group; readonly at: number }>();
  /** Overflow pages, whose first four bytes name the next one. */
  readonly #overflow = new Set<number>();
  /**
   * How many pages the chain of each first overflow page has. A row written
   * at once mostly has its chain in consecutive pages, so a chain's pages
   * come with its first in one request; where they do not lie so, the pages
   * fetched with it are wasted, and the chain is read on page by page.
   */
  readonly #chainLengths = new Map<number, number>();
  /** The groups of the siblings being fetched in one walk. */
  #walkedGroups: { children?: Group; overflow?: Group } = {};

  constructor(private readonly pageSize: number) {}

  /** Pages fetched in one request are learnt of between this and the next, in key order. */
  beginBatch(): void {
    this.#walkedGroups = {};
  }

  /**
   * Learns what a page just fetched points at. `walked` when it came in a
   * walk through its siblings: SQLite reads their rows, overflow pages
   * included, and maybe walks on through their children.
   */
  fetched(pageNumber: number, page: Uint8Array, walked: boolean): void {
    if (pageNumber === 1) {
      const size = u16(page, 16) === 1 ? 65536 : u16(page, 16);
      this.#usable = size === this.pageSize && page.length === size ? size - page[20]! : 0;
    }
    if (this.#usable === 0) return;
    if (this.#overflow.has(pageNumber)) {
      // The next overflow page joins the group of the first. A chain read
      // before is not followed again, so a broken one cannot loop.
      const next = u32(page, 0);
      const owner = this.#namedIn.get(pageNumber)?.group;
      if (next !== 0 && owner && !this.#overflow.has(next)) {
        this.#add(owner, next);
        this.#overflow.add(next);
      }
      return;
    }
    const named = pagesNamedBy(page, pageNumber, this.#usable);
    if (named.children.length > 0) {
      const children = walked ? (this.#walkedGroups.children ??= group(true, true)) : group(false, false);
      for (const child of named.children) {
        this.#overflow.delete(child);
        this.#chainLengths.delete(child);
        this.#add(children, child);
      }
    }
    if (named.overflow.length > 0) {
      const overflow = walked ? (this.#walkedGroups.overflow ??= group(true, false)) : group(false, false);
      named.overflow.forEach((first, i) => {
        this.#add(overflow, first);
        this.#overflow.add(first);
        this.#chainLengths.set(first, named.chainLengths[i]!);
      });
    }
  }

  #add(group: Group, page: number): void {
    if (this.#namedIn.size >= maxKnownPages) {
      this.#namedIn.clear();
      this.#overflow.clear();
      this.#chainLengths.clear();
    }
    this.#namedIn.set(page, { group, at: group.pages.length });
    group.pages.push(page);
  }

  /**
   * SQLite asked for a page missing from the cache: the other pages of its
   * group to fetch with it, and whether SQLite walks through them. A walk
   * gets those after the page at once; two pages missing one right after the
   * other make a walk. Otherwise, from the second page missing on, those
   * nearest it, the next ones first.
   */
  companions(pageNumber: number, cached: (pageNumber: number) => boolean, limit: number): { pages: number[]; walked: boolean } {
    const named = this.#namedIn.get(pageNumber);
    if (!named) return { pages: [], walked: false };
    const out = new Set<number>();
    // The pages after the first of a chain, while uncached, and at most as many as asked.
    const withChain = (first: number) => {
      const length = Math.min(this.#chainLengths.get(first) ?? 1, maxChainRun);
      for (let page = first + 1; page < first + length && out.size < limit && !cached(page); page++) out.add(page);
    };
    withChain(pageNumber);
    const { group: kin, at } = named;
    if (kin.inherited) {
      kin.inherited = false;
      if (at > walkEntry) Object.assign(kin, { walked: false, batch: firstBatch });
    }
    if (!kin.walked && at === kin.last + 1) Object.assign(kin, { walked: true, batch: firstWalkedBatch });
    kin.last = at;
    if (!kin.walked && ++kin.misses < 2) return { pages: [...out], walked: false };
    const wanted = Math.min(kin.batch, limit);
    kin.batch = Math.min(kin.batch * 2, limit);
    const order = kin.walked ? kin.pages.slice(at + 1) : [...kin.pages.slice(at + 1), ...kin.pages.slice(0, at).reverse()];
    let taken = 0;
    for (const page of order) {
      if (taken >= wanted || out.size >= limit) break;
      if (page === pageNumber || cached(page) || out.has(page)) continue;
      out.add(page);
      taken++;
      withChain(page);
    }
    return { pages: [...out], walked: kin.walked };
  }
}
