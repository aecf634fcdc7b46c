// @vitest-environment jsdom
import { act, Suspense, useLayoutEffect, useState, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, test } from "vitest";
import { DarvoProvider, useQueryRows } from "./ReactBindings";
import type { SerializedQuery } from "../sql/SerializedQuery";
import { createTestStore } from "./StoreInstance.testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

const render = async (node: ReactNode) => {
  container = document.createElement("div");
  root = createRoot(container);
  await act(async () => root!.render(node));
};

const setup = () => {
  const store = createTestStore();
  const query = store.db.createQuery((q) => q.selectFrom("todo").select(["id", "title"]));
  const other = store.db.createQuery((q) => q.selectFrom("todo").select("note"));
  let renders = 0;
  const Titles = ({ q }: { q: SerializedQuery }) => {
    renders++;
    const rows = useQueryRows(q);
    return <ul>{rows.map((row) => <li key={String(row["id"])}>{String(row["title"])}</li>)}</ul>;
  };
  const app = (
    <DarvoProvider value={store.db}>
      <Suspense fallback={<p>loading</p>}>
        <Titles q={query} />
      </Suspense>
    </DarvoProvider>
  );
  return { ...store, query, other, app, renders: () => renders };
};

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/** Gives the worker's answer and lets React reveal what was waiting for it. */
const answered = async (give: () => void) => {
  await act(async () => give());
  // React holds back content that was suspended for a moment before showing it.
  await act(() => new Promise((resolve) => setTimeout(resolve, 400)));
};

describe("store bindings for screens", () => {
  test("the first render suspends until the rows arrive; a write re-renders; an unchanged answer does not", async () => {
    const { app, answer, query, other, sentOfType, renders } = setup();
    await render(app);
    expect(container.textContent).toBe("loading");
    await flush();
    expect(sentOfType("query")[0]!.queries).toEqual([query]);

    await answered(() => answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }, { id: "2", title: "Bread" }] }]));
    expect(container.textContent).toBe("SoupBread");
    const afterFirst = renders();

    await act(async () => answer(query, [{ op: "replaceAt", index: 1, value: { id: "2", title: "Rye" } }]));
    expect(container.textContent).toBe("SoupRye");
    expect(renders()).toBe(afterFirst + 1);

    await act(async () => {
      answer(query, []);
      answer(other, [{ op: "replaceAll", value: [{ note: "x" }] }]);
    });
    expect(renders()).toBe(afterFirst + 1);
  });

  // Every write forgets the loads nobody subscribes to yet, a suspended screen's
  // among them: its answer must still show, or a steady run of writes (a sweep, an
  // import, another device's changes) keeps it waiting for ever.
  test("a screen waiting for its first rows shows them though a write was sent while it waited, then catches up", async () => {
    const { app, answer, query, db, sentOfType } = setup();
    await render(app);
    await flush();
    db.insert("todo", { title: "Stew" });
    await flush();
    await answered(() => answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }] }]));
    expect(container.textContent).toBe("Soup");
    // Shown, it asks again: that answer may have been read before the write.
    await flush();
    expect(sentOfType("query").at(-1)!.queries).toEqual([query]);
    await act(async () => answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }, { id: "2", title: "Stew" }] }]));
    expect(container.textContent).toBe("SoupStew");
  });

  test("the subscribed query is listed in every write, so the write's answer updates the screen", async () => {
    const { app, answer, query, db, sentOfType } = setup();
    await render(app);
    await flush();
    await answered(() => answer(query, [{ op: "replaceAll", value: [] }]));
    db.insert("todo", { title: "Soup", note: null });
    await flush();
    expect(sentOfType("mutate")[0]!.subscribedQueries).toEqual([query]);
    await act(async () => answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }] }]));
    expect(container.textContent).toBe("Soup");
  });

  test("a query already loaded and subscribed elsewhere renders at once", async () => {
    const { app, answer, query, db } = setup();
    const stop = db.subscribeQuery(query)(() => {});
    void db.loadQuery(query);
    answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }] }]);
    await render(app);
    expect(container.textContent).toBe("Soup");
    stop();
  });

  // A new worker (another page closed) arrives after the list rendered but before it subscribed.
  test("a shown list caught by a takeover before it subscribed stays shown and takes the next keystroke", async () => {
    const { answer, query, db, takeover } = setup();
    void db.loadQuery(query);
    await flush();
    answer(query, [{ op: "replaceAll", value: [{ id: "1", title: "Soup" }] }]);
    let type!: (text: string) => void;
    const Field = () => {
      const [text, setText] = useState("");
      type = setText;
      const rows = useQueryRows(query);
      return <p>{rows.map((row) => String(row["title"])).join()}:{text}</p>;
    };
    // Layout effects run after the list is on screen and before its subscription.
    const Takeover = () => {
      useLayoutEffect(() => takeover(), []);
      return null;
    };
    await render(
      <DarvoProvider value={db}>
        <Suspense fallback={<p>loading</p>}>
          <Field />
          <Takeover />
        </Suspense>
      </DarvoProvider>,
    );
    expect(container.textContent).toBe("Soup:");
    await act(async () => type("1 cup flour"));
    expect(container.textContent).toBe("Soup:1 cup flour");
  });

  test("a component outside the provider fails with the provider message", () => {
    const Lone = () => {
      useQueryRows("[]" as SerializedQuery);
      return null;
    };
    const errors: unknown[] = [];
    const original = console.error;
    console.error = () => {};
    try {
      container = document.createElement("div");
      root = createRoot(container, { onUncaughtError: (error) => errors.push(error) });
      act(() => root!.render(<Lone />));
    } catch (error) {
      errors.push(error);
    } finally {
      console.error = original;
    }
    expect(String(errors[0])).toContain(
      "Could not find Darvo context value. Ensure the component is wrapped in an <DarvoProvider>.",
    );
  });
});
