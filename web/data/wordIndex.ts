// A full-text index of documents whose size grows with their words, not with
// the parts of their words. Each distinct word of the library is kept once,
// with its two- and three-letter parts pointing back at it; each field keeps,
// per word, the documents that hold it, by how early the word comes. A query
// word finds the library's words that contain it through their parts, then
// their documents. Indexing every part of every word instead (a 500-word
// method is thousands of parts) made the index most of the page's memory and
// took seconds per hundred recipes to build.
import { foldedWords } from "./foldedWords";

type FieldValue = string | ReadonlyArray<string> | null | undefined;
type IndexedDocument = { readonly id: string } & { readonly [field: string]: unknown };

interface TagCondition {
  readonly field: string;
  readonly tag: string | ReadonlyArray<string>;
}

interface WordSearchOptions {
  readonly query?: string;
  /** At most this many hits per field (per tag value without a query); 100 when not given. */
  readonly limit?: number;
  /** Also documents that hold only some of the query's words, after those holding all. */
  readonly suggest?: boolean;
  /** Hits come with their stored fields. */
  readonly enrich?: boolean;
  /** One list of distinct hits over the fields, in order of first appearance. */
  readonly merge?: boolean;
  readonly tag?: TagCondition | ReadonlyArray<TagCondition>;
  /** The fields to search; all when not given. */
  readonly index?: string | ReadonlyArray<string>;
}

interface EnrichedHit {
  readonly id: string;
  readonly doc: Readonly<Record<string, unknown>>;
}
interface FieldHits<H> {
  readonly field: string;
  /** Given in the answer to a tag condition without a query. */
  readonly tag?: string;
  readonly result: H[];
}
interface MergedHit {
  readonly id: string;
  readonly doc?: Readonly<Record<string, unknown>>;
  readonly field: string[];
}

interface WordIndexConfig {
  /** Fields searched, in the order results are given. */
  readonly index: ReadonlyArray<string>;
  /** Fields whose exact values filter a search. */
  readonly tag: ReadonlyArray<string>;
  /** Fields handed back with an enriched hit. */
  readonly store: ReadonlyArray<string>;
}

interface WordIndexStats {
  readonly documents: number;
  /** Distinct words of the library. */
  readonly words: number;
  /** Word references from the words' two- and three-letter parts. */
  readonly parts: number;
  /** (document, field, word) entries. */
  readonly postings: number;
}

/** How finely a word's place in its field ranks a hit: 0 at the start, 8 at the end. */
const resolution = 9;
const defaultLimit = 100;
/** A word id and its rank, in one number. */
const rankBits = 4;
const rankMask = (1 << rankBits) - 1;


/** A field's words as they are being indexed, before they are kept at their own length. */
let scratch = new Int32Array(1024);

const asList = <T>(value: T | ReadonlyArray<T> | undefined): ReadonlyArray<T> =>
  value === undefined ? [] : Array.isArray(value) ? (value as ReadonlyArray<T>) : [value as T];

const textsOf = (value: FieldValue): ReadonlyArray<string> =>
  value == null ? [] : typeof value === "string" ? [value] : value.filter((text) => typeof text === "string");

const sameValue = (a: FieldValue, b: FieldValue): boolean => {
  if (a === b) return true;
  if (a == null || b == null || typeof a === "string" || typeof b === "string") return (a ?? null) === (b ?? null);
  return a.length === b.length && a.every((text, i) => text === b[i]);
};

/** Removes one `value` from `list`, keeping the order of the rest. */
const removeFrom = (list: number[], value: number) => {
  const at = list.lastIndexOf(value);
  if (at >= 0) list.splice(at, 1);
};

const partsOf = (word: string): string[] => {
  const parts = new Set<string>();
  for (let i = 0; i + 2 <= word.length; i++) {
    parts.add(word.slice(i, i + 2));
    if (i + 3 <= word.length) parts.add(word.slice(i, i + 3));
  }
  return [...parts];
};

export class WordIndex {
  private readonly fields: ReadonlyArray<string>;
  private readonly tagFields: ReadonlyArray<string>;
  private readonly storedFields: ReadonlyArray<string>;

  // The vocabulary, shared by the fields.
  private readonly wordIds = new Map<string, number>();
  private readonly words: Array<string | undefined> = [];
  /** (document, field) pairs using each word; at 0 its id is free again. */
  private readonly wordUses: number[] = [];
  private readonly freeWords: number[] = [];
  private readonly parts = new Map<string, number[]>();
  /** Which words a field being indexed has had already: those marked with the current stamp. */
  private readonly wordSeen: number[] = [];
  private wordStamp = 0;

  // Per searched field, by word id and rank (`id * resolution + rank`): the
  // documents, and by word id how many.
  private readonly postings: Array<Array<number[] | undefined>>;
  private readonly postingCounts: number[][];
  private postingTotal = 0;
  private readonly fieldTotals: number[];

  // Documents, by a number of their own.
  private readonly numbers = new Map<string, number>();
  private readonly ids: Array<string | undefined> = [];
  private readonly freeNumbers: number[] = [];
  /** Per document and searched field: its words with their ranks (`id << rankBits | rank`). */
  private readonly docWords: Array<Array<Int32Array | undefined>> = [];
  /** Per document, what each searched field and then each tag field was indexed with. */
  private readonly docValues: FieldValue[][] = [];
  private readonly docStored: Array<Readonly<Record<string, unknown>> | undefined> = [];
  /** Per tag field: the documents carrying each value, in the order added. */
  private readonly tagged: Array<Map<string, number[]>>;

  /** Marks over the documents, reused by searches: a mark is current when it equals the stamp. */
  private seen = new Uint32Array(1024);
  private stamp = 0;

  constructor({ index, tag, store }: WordIndexConfig) {
    this.fields = index;
    this.tagFields = tag;
    this.storedFields = store;
    this.postings = index.map(() => []);
    this.postingCounts = index.map(() => []);
    this.fieldTotals = index.map(() => 0);
    this.tagged = tag.map(() => new Map());
  }

  contain(id: string): boolean {
    return this.numbers.has(id);
  }

  add(document: IndexedDocument): this {
    return this.update(document);
  }

  /** Indexes the document under its id, replacing what was indexed before; only changed fields are indexed again. */
  update(document: IndexedDocument): this {
    const id = String(document.id);
    let doc = this.numbers.get(id);
    const known = doc !== undefined;
    if (doc === undefined) {
      doc = this.freeNumbers.pop() ?? this.ids.length;
      this.numbers.set(id, doc);
      this.ids[doc] = id;
      this.docWords[doc] = [];
      this.docValues[doc] = [];
    }
    const values = this.docValues[doc]!;
    this.fields.forEach((field, f) => {
      const value = document[field] as FieldValue;
      if (known && sameValue(values[f], value)) return;
      this.removeField(doc, f);
      this.addField(doc, f, value);
      values[f] = value;
    });
    this.tagFields.forEach((field, t) => {
      const value = document[field] as FieldValue;
      const at = this.fields.length + t;
      if (known && sameValue(values[at], value)) return;
      for (const tag of new Set(textsOf(values[at]))) {
        const docs = this.tagged[t]!.get(tag);
        if (!docs) continue;
        removeFrom(docs, doc);
        if (docs.length === 0) this.tagged[t]!.delete(tag);
      }
      for (const tag of new Set(textsOf(value))) {
        const docs = this.tagged[t]!.get(tag);
        if (docs) docs.push(doc);
        else this.tagged[t]!.set(tag, [doc]);
      }
      values[at] = value;
    });
    this.docStored[doc] = Object.fromEntries(this.storedFields.map((field) => [field, document[field] ?? null]));
    return this;
  }

  /** Whether the document is indexed with exactly these values. */
  indexes(document: IndexedDocument): boolean {
    const doc = this.numbers.get(String(document.id));
    if (doc === undefined) return false;
    const values = this.docValues[doc]!;
    const stored = this.docStored[doc]!;
    return (
      [...this.fields, ...this.tagFields].every((field, at) => sameValue(values[at], document[field] as FieldValue)) &&
      this.storedFields.every((field) => stored[field] === (document[field] ?? null))
    );
  }

  /** Takes the documents out of the index; unknown ids are left alone. */
  remove(ids: string | ReadonlyArray<string>): this {
    for (const id of asList(ids)) {
      const doc = this.numbers.get(id);
      if (doc === undefined) continue;
      this.fields.forEach((_, f) => this.removeField(doc, f));
      this.tagFields.forEach((_, t) => {
        for (const tag of new Set(textsOf(this.docValues[doc]![this.fields.length + t]))) {
          const docs = this.tagged[t]!.get(tag);
          if (!docs) continue;
          removeFrom(docs, doc);
          if (docs.length === 0) this.tagged[t]!.delete(tag);
        }
      });
      this.numbers.delete(id);
      this.ids[doc] = undefined;
      this.docWords[doc] = [];
      this.docValues[doc] = [];
      this.docStored[doc] = undefined;
      this.freeNumbers.push(doc);
    }
    return this;
  }

  stats(): WordIndexStats {
    let parts = 0;
    for (const words of this.parts.values()) parts += words.length;
    return { documents: this.numbers.size, words: this.wordIds.size, parts, postings: this.postingTotal };
  }

  search(query: string, options: WordSearchOptions & { readonly merge: true }): MergedHit[];
  search(query: string, options: WordSearchOptions & { readonly enrich: true }): Array<FieldHits<EnrichedHit>>;
  search(query: string, options?: WordSearchOptions): Array<FieldHits<string>>;
  search(options: WordSearchOptions & { readonly merge: true }): MergedHit[];
  search(options: WordSearchOptions & { readonly enrich: true }): Array<FieldHits<EnrichedHit>>;
  search(options: WordSearchOptions): Array<FieldHits<string>>;
  search(queryOrOptions: string | WordSearchOptions, given: WordSearchOptions = {}): unknown[] {
    const options = typeof queryOrOptions === "string" ? { ...given, query: queryOrOptions } : queryOrOptions;
    const { limit = defaultLimit, suggest = false, enrich = false, merge = false } = options;
    const hit = (doc: number): string | EnrichedHit => {
      const id = this.ids[doc]!;
      return enrich ? { id, doc: this.docStored[doc]! } : id;
    };
    const conditions = asList(options.tag).flatMap(({ field, tag }) => asList(tag).map((value) => ({ field, value })));
    const queryWords = [...new Set(foldedWords(options.query ?? ""))];

    let results: Array<FieldHits<string | EnrichedHit>>;
    if (queryWords.length === 0) {
      results = conditions.map(({ field, value }) => ({
        field,
        tag: value,
        result: (this.taggedDocs(field, value) ?? []).slice(0, limit).map(hit),
      }));
    } else {
      let tagMarks: Uint8Array | undefined;
      if (conditions.length > 0) {
        tagMarks = new Uint8Array(this.ids.length);
        for (const { field, value } of conditions) {
          const docs = this.taggedDocs(field, value);
          if (!docs) {
            if (!suggest) return [];
            continue;
          }
          for (const doc of docs) tagMarks[doc] = 1;
        }
      }
      const candidates = queryWords.map((word) => this.wordsContaining(word));
      const searched = options.index === undefined ? this.fields : asList(options.index);
      results = [];
      this.fields.forEach((field, f) => {
        if (!searched.includes(field)) return;
        const docs = this.fieldHits(f, candidates, tagMarks, limit, suggest);
        if (docs.length > 0) results.push({ field, result: docs.map(hit) });
      });
    }
    if (!merge) return results;
    const merged = new Map<string, { id: string; doc?: Readonly<Record<string, unknown>>; field: string[] }>();
    for (const { field, result } of results)
      for (const each of result) {
        const id = typeof each === "string" ? each : each.id;
        const seen = merged.get(id);
        if (seen) seen.field.push(field);
        else merged.set(id, typeof each === "string" ? { id, field: [field] } : { id, doc: each.doc, field: [field] });
      }
    return [...merged.values()];
  }

  private taggedDocs(field: string, value: string): number[] | undefined {
    const t = this.tagFields.indexOf(field);
    return t < 0 ? undefined : this.tagged[t]!.get(value);
  }

  /** The ids of the library's words that contain `part`. */
  private wordsContaining(part: string): number[] {
    if (part.length === 1) {
      const found: number[] = [];
      this.words.forEach((word, id) => {
        if (word !== undefined && word.includes(part)) found.push(id);
      });
      return found;
    }
    if (part.length === 2) return this.parts.get(part) ?? [];
    // The fewest words of any of its three-letter parts, each checked whole.
    let fewest: number[] | undefined;
    for (let i = 0; i + 3 <= part.length; i++) {
      const words = this.parts.get(part.slice(i, i + 3));
      if (!words) return [];
      if (!fewest || words.length < fewest.length) fewest = words;
    }
    return fewest!.filter((id) => this.words[id]!.includes(part));
  }

  /**
   * The documents of field `f` holding a word of every candidate list (with
   * `suggest`, then those holding some), best ranked first, at most `limit`.
   * The query word with the fewest documents leads; the others are checked
   * on each document it brings, through their documents when those are few
   * or through the document's own words when not.
   */
  private fieldHits(f: number, candidates: ReadonlyArray<ReadonlyArray<number>>, tagMarks: Uint8Array | undefined, limit: number, suggest: boolean): number[] {
    const counts = this.postingCounts[f]!;
    // Only the words this field has: a short query word is in thousands of words, most in other fields.
    candidates = candidates.map((words) => words.filter((id) => (counts[id] ?? 0) > 0));
    const costs = candidates.map((words) => words.reduce((sum, id) => sum + counts[id]!, 0));
    const order = candidates.map((_, q) => q).filter((q) => costs[q]! > 0).sort((a, b) => costs[a]! - costs[b]!);
    if (order.length === 0) return [];
    const found: number[] = [];
    const tagged = tagMarks ? (doc: number) => tagMarks[doc] === 1 : () => true;

    if (order.length === candidates.length) {
      const lead = order[0]!;
      // Marking a word's documents costs its postings; checking a document's
      // own words costs its length, for each document the lead brings, which
      // with common words is about `limit` of them before the hits are found.
      const entriesPerDocument = this.fieldTotals[f]! / Math.max(1, this.numbers.size);
      const checks = order.slice(1).map((q) => {
        if (costs[q]! <= Math.min(costs[lead]!, limit) * entriesPerDocument) {
          const docs = new Uint8Array(this.ids.length);
          this.eachPosting(f, candidates[q]!, (doc) => (docs[doc] = 1));
          return (doc: number) => docs[doc] === 1;
        }
        const words = new Uint8Array(this.words.length);
        for (const id of candidates[q]!) words[id] = 1;
        return (doc: number) => this.holdsWord(doc, f, words);
      });
      this.walk(f, candidates[lead]!, (doc) => tagged(doc) && checks.every((check) => check(doc)), found, limit, this.nextStamp());
    }
    if (suggest && found.length < limit) {
      const stamp = this.nextStamp();
      for (const doc of found) this.seen[doc] = stamp;
      for (const q of order) if (found.length < limit) this.walk(f, candidates[q]!, tagged, found, limit, stamp);
    }
    return found;
  }

  /** Adds to `found`, rank by rank, the documents of the words not yet seen under `stamp` that `accept` takes. */
  private walk(f: number, words: ReadonlyArray<number>, accept: (doc: number) => boolean, found: number[], limit: number, stamp: number) {
    const postings = this.postings[f]!;
    const seen = this.seen;
    for (let rank = 0; rank < resolution; rank++)
      for (const id of words) {
        const docs = postings[id * resolution + rank];
        if (!docs) continue;
        for (const doc of docs) {
          if (seen[doc] === stamp) continue;
          seen[doc] = stamp;
          if (!accept(doc)) continue;
          found.push(doc);
          if (found.length >= limit) return;
        }
      }
  }

  private eachPosting(f: number, words: ReadonlyArray<number>, visit: (doc: number) => void) {
    const postings = this.postings[f]!;
    for (const id of words)
      for (let rank = 0; rank < resolution; rank++) {
        const docs = postings[id * resolution + rank];
        if (docs) for (const doc of docs) visit(doc);
      }
  }

  private holdsWord(doc: number, f: number, words: Uint8Array): boolean {
    const entries = this.docWords[doc]![f];
    if (!entries) return false;
    for (let i = 0; i < entries.length; i++) if (words[entries[i]! >> rankBits] === 1) return true;
    return false;
  }

  private nextStamp(): number {
    if (this.seen.length < this.ids.length) this.seen = new Uint32Array(Math.max(this.ids.length, this.seen.length * 2));
    if (++this.stamp === 0xffffffff) {
      this.seen.fill(0);
      this.stamp = 1;
    }
    return this.stamp;
  }

  private addField(doc: number, f: number, value: FieldValue) {
    const words = typeof value === "string" ? foldedWords(value) : textsOf(value).flatMap(foldedWords);
    if (words.length === 0) return;
    // Each word once, ranked by its first place in the field.
    const stamp = ++this.wordStamp;
    if (scratch.length < words.length) scratch = new Int32Array(words.length * 2);
    let count = 0;
    const postings = this.postings[f]!;
    const counts = this.postingCounts[f]!;
    for (let at = 0; at < words.length; at++) {
      const id = this.wordId(words[at]!);
      if (this.wordSeen[id] === stamp) continue;
      this.wordSeen[id] = stamp;
      const rank = Math.floor((at * resolution) / words.length);
      this.wordUses[id]!++;
      const docs = postings[id * resolution + rank];
      if (docs) docs.push(doc);
      else postings[id * resolution + rank] = [doc];
      counts[id] = (counts[id] ?? 0) + 1;
      scratch[count++] = (id << rankBits) | rank;
    }
    this.postingTotal += count;
    this.fieldTotals[f]! += count;
    this.docWords[doc]![f] = scratch.slice(0, count);
  }

  private removeField(doc: number, f: number) {
    const entries = this.docWords[doc]![f];
    if (!entries) return;
    const postings = this.postings[f]!;
    const counts = this.postingCounts[f]!;
    for (const entry of entries) {
      const id = entry >> rankBits;
      const rank = entry & rankMask;
      const docs = postings[id * resolution + rank]!;
      removeFrom(docs, doc);
      if (docs.length === 0) postings[id * resolution + rank] = undefined;
      counts[id]!--;
      this.releaseWord(id);
    }
    this.postingTotal -= entries.length;
    this.fieldTotals[f]! -= entries.length;
    this.docWords[doc]![f] = undefined;
  }

  /** The word's id, a new one for a word the library did not have; counted as used by its caller. */
  private wordId(word: string): number {
    let id = this.wordIds.get(word);
    if (id !== undefined) return id;
    id = this.freeWords.pop() ?? this.words.length;
    this.wordIds.set(word, id);
    this.words[id] = word;
    this.wordUses[id] = 0;
    this.wordSeen[id] = 0;
    for (const part of partsOf(word)) {
      const words = this.parts.get(part);
      if (words) words.push(id);
      else this.parts.set(part, [id]);
    }
    return id;
  }

  private releaseWord(id: number) {
    if (--this.wordUses[id]! > 0) return;
    const word = this.words[id]!;
    this.wordIds.delete(word);
    this.words[id] = undefined;
    for (const part of partsOf(word)) {
      const words = this.parts.get(part);
      if (!words) continue;
      removeFrom(words, id);
      if (words.length === 0) this.parts.delete(part);
    }
    this.freeWords.push(id);
  }
}
