import { describe, expect, test } from "vitest";
import type { SerializedQuery } from "../sql/serializedQuery";
import type { Id } from "../types/id";
import type { DbWorkerOutput } from "../worker/workerMessages";
import { createBackgroundQueries } from "./backgroundQueries";

const tabId = "tab-of-this-page-00000" as Id;
const otherTab = "tab-of-another-page-00" as Id;
const query = (n: number) => `q${n}` as SerializedQuery;

type Step =
  | { readonly load: number }
  /** The worker answers the nth message it was sent (from 0). */
  | { readonly answer: number }
  /** The worker reports an error, tagged or not. */
  | { readonly error: "write" | "untagged" | "this page's message" | "another page's message"; readonly message?: number }
  | { readonly restart: true };

/** Runs the steps; gives how many messages were sent, and how many are on their way at most and at the end. */
const run = (steps: ReadonlyArray<Step>) => {
  const posted: Array<ReadonlyArray<SerializedQuery>> = [];
  const settled = new Set<number>();
  let lost = 0;
  const tasks: Array<() => void> = [];
  const background = createBackgroundQueries({
    tabId,
    post: (message) => posted.push(message.queries),
    beforeSend: () => {},
    later: (task) => tasks.push(task),
  });
  let loaded = 0;
  let mostOnTheirWay = 0;
  const onTheirWay = () => posted.length - settled.size - lost;
  for (const step of steps) {
    if ("load" in step) for (let i = 0; i < step.load; i++) background.add(query(loaded++));
    else if ("answer" in step) {
      settled.add(step.answer);
      background.answered(posted[step.answer]!);
    } else if ("restart" in step) {
      // The old worker's messages are gone with it.
      lost = posted.length - settled.size;
      background.restart();
    } else {
      const failed = posted[step.message ?? 0]!;
      const message: Extract<DbWorkerOutput, { type: "onError" }> =
        step.error === "write"
          ? { type: "onError", error: { type: "SqliteError" }, failedIds: ["write-attempt-000000000" as Id] }
          : step.error === "untagged"
            ? { type: "onError", error: { type: "RelayUnconfirmedError" } }
            : { type: "onError", error: { type: "SqliteError" }, failedBackground: { tabId: step.error === "this page's message" ? tabId : otherTab, queries: failed } };
      if (step.error === "this page's message") settled.add(step.message ?? 0);
      background.errored(message);
    }
    while (tasks.length > 0) tasks.shift()!();
    mostOnTheirWay = Math.max(mostOnTheirWay, onTheirWay());
  }
  return { sent: posted.length, mostOnTheirWay, onTheirWay: onTheirWay(), sizes: posted.map((queries) => queries.length) };
};

describe("background queries", () => {
  test.each([
    {
      case: "18 loads: four messages of four at once, the rest once one is answered",
      steps: [{ load: 18 }, { answer: 1 }],
      expected: { sent: 5, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4, 2] },
    },
    {
      case: "three loads: one message",
      steps: [{ load: 3 }],
      expected: { sent: 1, mostOnTheirWay: 1, onTheirWay: 1, sizes: [3] },
    },
    {
      case: "an error that names no message (a relay's report) frees no slot",
      steps: [{ load: 40 }, { error: "untagged" }],
      expected: { sent: 4, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4] },
    },
    {
      case: "five such errors in a row still leave four on their way",
      steps: [{ load: 40 }, ...Array.from({ length: 5 }, () => ({ error: "untagged" as const }))],
      expected: { sent: 4, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4] },
    },
    {
      case: "a write's failure frees no slot",
      steps: [{ load: 40 }, { error: "write" }],
      expected: { sent: 4, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4] },
    },
    {
      case: "another page's failed background message frees no slot here",
      steps: [{ load: 40 }, { error: "another page's message", message: 2 }],
      expected: { sent: 4, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4] },
    },
    {
      case: "this page's failed background message frees its slot",
      steps: [{ load: 40 }, { error: "this page's message", message: 2 }],
      expected: { sent: 5, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4, 4] },
    },
    {
      case: "its failure reported twice frees one slot",
      steps: [{ load: 40 }, { error: "this page's message", message: 2 }, { error: "this page's message", message: 2 }],
      expected: { sent: 5, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4, 4] },
    },
    {
      case: "a new worker gets four at once, the old one's lost",
      steps: [{ load: 40 }, { restart: true }],
      expected: { sent: 8, mostOnTheirWay: 4, onTheirWay: 4, sizes: [4, 4, 4, 4, 4, 4, 4, 4] },
    },
  ] satisfies ReadonlyArray<{ case: string; steps: ReadonlyArray<Step>; expected: ReturnType<typeof run> }>)("$case", ({ steps, expected }) => {
    expect(run(steps)).toEqual(expected);
  });

  test("a query waited for now leaves the background; one answered otherwise is not asked", () => {
    const posted: Array<ReadonlyArray<SerializedQuery>> = [];
    const tasks: Array<() => void> = [];
    const background = createBackgroundQueries({ tabId, post: (m) => posted.push(m.queries), beforeSend: () => {}, later: (t) => tasks.push(t) });
    for (let i = 0; i < 20; i++) background.add(query(i));
    tasks.shift()!();
    expect([...background.unsent()]).toEqual([16, 17, 18, 19].map(query));
    expect(background.take(query(17))).toBe(true);
    expect(background.take(query(17))).toBe(false);
    // Answered with a write's patches before its turn.
    background.answered([query(18)]);
    background.answered(posted[0]!);
    tasks.shift()!();
    expect(posted.at(-1)).toEqual([query(16), query(19)]);
  });
});
