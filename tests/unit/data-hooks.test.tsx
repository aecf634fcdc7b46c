// @vitest-environment jsdom
/**
 * The recipe hooks as screens use them, on the real store and worker code
 * over an in-memory database, and the viewport hooks on a resizable window.
 */
import { act, Suspense, useEffect, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DarvoProvider } from "../../web/store/react";
import type { MemoryAppDatabase } from "../../web/data/memoryAppDatabase.testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const memory = vi.hoisted(() => ({ store: null as MemoryAppDatabase | null }));
vi.mock("../../web/data/appDatabase", async () => {
  const { createMemoryAppDatabase } = await import("../../web/data/memoryAppDatabase.testing");
  memory.store = createMemoryAppDatabase();
  return { appDatabase: memory.store.db };
});

const { keptPictureQueries, useCreateRecipe, useDeleteRecipe, usePicture, useRecipe, useRecipeIds, useUpdateRecipe } = await import(
  "../../web/data/recipeHooks"
);
const { picturesQuery } = await import("../../web/data/recipeQueries");
const { useIsBelowDesktop, useViewportClass } = await import("../../web/data/viewport");
const store = memory.store!;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

const render = async (node: ReactNode) => {
  const container = document.createElement("div");
  root = createRoot(container);
  await act(async () => root!.render(<DarvoProvider value={store.db}><Suspense fallback={<p>loading</p>}>{node}</Suspense></DarvoProvider>));
  return container;
};

/** Lets the worker answer and React render what it answered. */
const settle = () => act(() => store.settle());

describe("recipe hooks", () => {
  it("create, show, change and delete a recipe, and keep the id list live", async () => {
    const seen: { create?: () => string } = {};
    const Creator = () => {
      seen.create = useCreateRecipe();
      return null;
    };
    await render(<Creator />);
    let id = "";
    act(() => void (id = seen.create!()));
    await settle();

    const actions: { update?: (changes: { title: string }) => void; remove?: () => Promise<unknown> } = {};
    const renders: string[] = [];
    const Sheet = ({ recipeId }: { recipeId: string }) => {
      const recipe = useRecipe(recipeId as never);
      actions.update = useUpdateRecipe(recipeId as never);
      actions.remove = useDeleteRecipe(recipeId as never);
      renders.push(recipe?.title ?? "gone");
      return <h1>{recipe ? `${recipe.title} ${recipe.images.length}/${recipe.ingredients.length}/${recipe.tags.length}` : "gone"}</h1>;
    };
    const Ids = () => <ul>{useRecipeIds().map((recipeId) => <li key={recipeId}>{recipeId}</li>)}</ul>;
    const container = await render(<><Sheet recipeId={id} /><Ids /></>);
    await settle();
    expect(container.querySelector("h1")?.textContent).toBe("New Recipe 0/0/0");
    expect([...container.querySelectorAll("li")].map((li) => li.textContent)).toEqual([id]);

    act(() => actions.update!({ title: "Focaccia" }));
    await settle();
    expect(container.querySelector("h1")?.textContent).toBe("Focaccia 0/0/0");

    await act(() => actions.remove!());
    await settle();
    expect(container.querySelector("h1")?.textContent).toBe("gone");
    expect(container.querySelectorAll("li")).toHaveLength(0);
    expect(renders.at(-1)).toBe("gone");
  });
});

describe("card pictures", () => {
  it("keep the latest pictures no card shows, and leave the store's memory beyond them", async () => {
    const { db } = store;
    const created = db.insert("recipes", { title: "Gallery", method: "", rating: 0 });
    const recipeId = created.ok ? created.value.id : "";
    const pictures = Array.from({ length: keptPictureQueries + 2 }, (_, i) => {
      const picture = db.insert("images", { relation: "recipes", relationId: recipeId, image: `data:image/png;base64,${i}`, sortOrder: i });
      return (picture.ok ? picture.value.id : "") as never;
    });
    await settle();
    const Card = ({ id }: { id: never }) => <img alt="" src={usePicture(id) ?? "placeholder"} />;
    const Grid = ({ shown }: { shown: ReadonlyArray<never> }) => <>{shown.map((id) => <Card key={id} id={id} />)}</>;
    const container = await render(<Grid shown={pictures} />);
    await settle();
    expect([...container.querySelectorAll("img")].map((img) => img.getAttribute("src"))).toEqual(pictures.map((_, i) => `data:image/png;base64,${i}`));

    // Every card scrolled away, in order: the first two pictures go, the rest are kept.
    await act(async () => root!.render(<DarvoProvider value={db}><Grid shown={[]} /></DarvoProvider>));
    await settle();
    const held = pictures.map((id) => db.getQueryRows(picturesQuery(db, [id])).length);
    expect(held).toEqual(pictures.map((_, i) => (i < 2 ? 0 : 1)));

    // A card shown again reads its picture again.
    await act(async () => root!.render(<DarvoProvider value={db}><Grid shown={[pictures[0]!]} /></DarvoProvider>));
    await settle();
    expect(container.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,0");
  });

  it("leave a picture that was still loading when it was due to go once it has come", async () => {
    const { db } = store;
    const created = db.insert("recipes", { title: "Fling", method: "", rating: 0 });
    const recipeId = created.ok ? created.value.id : "";
    const pictures = Array.from({ length: keptPictureQueries + 2 }, (_, i) => {
      const picture = db.insert("images", { relation: "recipes", relationId: recipeId, image: `data:image/png;base64,f${i}`, sortOrder: i });
      return (picture.ok ? picture.value.id : "") as never;
    });
    await settle();
    const Card = ({ id }: { id: never }) => <img alt="" src={usePicture(id) ?? "placeholder"} />;
    const Grid = ({ shown }: { shown: ReadonlyArray<never> }) => <>{shown.map((id) => <Card key={id} id={id} />)}</>;
    const first = pictures.slice(0, keptPictureQueries + 1);
    // A fling: every card leaves before the store has answered any of them.
    await render(<Grid shown={first} />);
    await act(async () => root!.render(<DarvoProvider value={db}><Grid shown={[]} /></DarvoProvider>));
    await settle();
    expect(db.getQueryRows(picturesQuery(db, [pictures[0]!])).length).toBe(1);

    // The next card hidden lets it go.
    await act(async () => root!.render(<DarvoProvider value={db}><Grid shown={[pictures.at(-1)!]} /></DarvoProvider>));
    await settle();
    await act(async () => root!.render(<DarvoProvider value={db}><Grid shown={[]} /></DarvoProvider>));
    await settle();
    expect(db.getQueryRows(picturesQuery(db, [pictures[0]!])).length).toBe(0);
  });
});

describe("viewport hooks", () => {
  it("start as desktop, then follow the window's width across the breakpoints", async () => {
    const listeners = new Set<() => void>();
    vi.stubGlobal("matchMedia", (query: string) => ({
      media: query,
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    }));
    const resize = (width: number) => {
      Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
      for (const listener of listeners) listener();
    };
    resize(767);
    const first: string[] = [];
    const View = () => {
      const viewport = useViewportClass();
      const below = useIsBelowDesktop();
      useEffect(() => void first.push(`${viewport} ${below}`), []);
      return <p>{`${viewport} ${below}`}</p>;
    };
    const container = await render(<View />);
    expect(first).toEqual(["desktop false"]);
    for (const [width, expected] of [[767, "mobile true"], [768, "tablet true"], [1023, "tablet true"], [1024, "desktop false"]] as const) {
      act(() => resize(width));
      expect(container.textContent).toBe(expected);
    }
    act(() => root?.unmount());
    root = null;
    expect(listeners.size).toBe(0);
    vi.unstubAllGlobals();
  });
});
