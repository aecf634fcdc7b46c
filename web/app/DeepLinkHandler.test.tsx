// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter, useLocation, useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../data", async () => ({
  restoreFromMnemonic: vi.fn(async () => {}),
  decodeBase64Text: (await import("../data/syncCode")).decodeBase64Text,
}));
const { DeepLinkHandler, deepLinkEvent } = await import("./DeepLinkHandler");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Handler = (message: { payload?: unknown }) => void;
const calls: string[] = [];
let handlers = new Map<number, Handler>();
let nextId = 1;
const bridge = {
  invoke: async () => undefined,
  listen: async (event: string, handler: Handler) => {
    const id = nextId++;
    calls.push(`listen ${event} ${id}`);
    handlers.set(id, handler);
    return id;
  },
  unlisten: async (event: string, id: number) => {
    calls.push(`unlisten ${event} ${id}`);
    handlers.delete(id);
  },
};

let container: HTMLDivElement;
let root: Root;
let location = "";
let navigate: ReturnType<typeof useNavigate> = () => {};

const Probe = () => {
  const current = useLocation();
  location = current.pathname + current.search;
  navigate = useNavigate();
  return null;
};

const settle = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 0))));
const until = async (done: () => boolean) => {
  while (!done()) await settle();
};

beforeEach(async () => {
  calls.length = 0;
  handlers = new Map();
  nextId = 1;
  (window as { __MORVEL__?: unknown }).__MORVEL__ = bridge;
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
  await act(() =>
    root.render(
      <MemoryRouter initialEntries={["/groceries"]}>
        <DeepLinkHandler>
          <Probe />
        </DeepLinkHandler>
      </MemoryRouter>,
    ),
  );
  await settle();
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete (window as { __MORVEL__?: unknown }).__MORVEL__;
});

describe("DeepLinkHandler in the desktop shell", () => {
  it("routes each address of an event in order; the last routable one wins", async () => {
    expect(calls).toEqual([`listen ${deepLinkEvent} 1`]);
    await act(() =>
      handlers.get(1)!({ payload: ["morvel://recipe/1", "https://example.com", "morvel://import?url=https%3A%2F%2Fx.org&y=1"] }),
    );
    expect(location).toBe("/import?url=https%3A%2F%2Fx.org");
  });

  it.each([
    [false, "/groceries?list=2", 0],
    [true, "/groceries?list=2", 1],
  ])("a sync link asks over the screen the cook is on; answered %s, the screen stays %s", async (answer, stays, restores) => {
    await act(() => navigate("/groceries?list=2"));
    await settle();
    const ask = vi.spyOn(window, "confirm").mockReturnValue(answer);
    const { restoreFromMnemonic } = await import("../data");
    vi.mocked(restoreFromMnemonic).mockClear();
    const words = Array.from({ length: 24 }, () => "abandon").join(" ");
    await act(() => [...handlers.values()].at(-1)!({ payload: [`morvel://sync#mnemonic=${btoa(words)}`] }));
    await until(() => ask.mock.calls.length > 0);
    await settle();
    expect(location).toBe(stays);
    expect(vi.mocked(restoreFromMnemonic).mock.calls).toEqual(restores ? [[words]] : []);
    ask.mockRestore();
  });

  it("renews its subscription when the path changes, removing the old one first, and removes it when it goes", async () => {
    await act(() => navigate("/menus?x=1"));
    await settle();
    expect(calls).toEqual([`listen ${deepLinkEvent} 1`, `unlisten ${deepLinkEvent} 1`, `listen ${deepLinkEvent} 2`]);
    await act(() => navigate("/menus?x=2"));
    await settle();
    expect(calls).toHaveLength(3); // the query alone keeps it
    act(() => root.unmount());
    await settle();
    expect(calls.at(-1)).toBe(`unlisten ${deepLinkEvent} 2`);
    root = createRoot(container); // for afterEach
  });
});
