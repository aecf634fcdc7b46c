/**
 * Drives pages in the real window from the test, one load at a time. The
 * probe's after-load script connects each load of a page to a WebSocket on
 * 127.0.0.1; the test sends it async function bodies to run and gets their
 * results back. A reload shows up as a new connection of the same name, so a
 * test can wait for "the page has reloaded" instead of guessing.
 */
import type { AddressInfo } from "node:net";
import { WebSocketServer, type WebSocket } from "ws";
import { until } from "./harness";

export interface DrivenPage {
  /** 1 for the first load of this name, then one more per reload. */
  readonly load: number;
  readonly href: string;
  /**
   * Runs `body` as an async function of `d` (the helpers `find`, `byText`,
   * `pause`, `click`, `type`) and gives its JSON result.
   */
  run<T = unknown>(body: string): Promise<T>;
}

export interface PageDriver {
  /** The probe's after-load script for the page called `name`. */
  script(name: string, options?: { readonly localStorage?: Readonly<Record<string, string>> }): string;
  /** The load of `name` after `after` (by default the first), once it has connected. */
  page(name: string, after?: number, timeoutMs?: number): Promise<DrivenPage>;
  loads(name: string): number;
  stop(): Promise<void>;
}

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

const helpers = `{
  pause: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  async find(select, ms = 30000) {
    const started = Date.now();
    for (;;) {
      const found = select();
      if (found) return found;
      if (Date.now() - started > ms) throw new Error("not found: " + select);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  },
  byText: (selector, text) => [...document.querySelectorAll(selector)].find((el) => el.textContent.trim() === text),
  click(element) {
    element.scrollIntoView({ block: "center" });
    element.click();
  },
  // Sets a React-controlled field the way typing does.
  type(input, text) {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), "value").set;
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  },
}`;

export async function startPageDriver(): Promise<PageDriver> {
  const server = await new Promise<WebSocketServer>((resolve, reject) => {
    const wss = new WebSocketServer({ host: "127.0.0.1", port: 0 });
    wss.once("listening", () => resolve(wss));
    wss.once("error", reject);
  });
  const port = (server.address() as AddressInfo).port;
  const pages = new Map<string, DrivenPage[]>();
  let nextId = 0;

  server.on("connection", (socket: WebSocket) => {
    const pending = new Map<number, Pending>();
    socket.on("close", () => {
      for (const { reject } of pending.values()) reject(new Error("the page went away"));
      pending.clear();
    });
    socket.once("message", (hello) => {
      const { name, href } = JSON.parse(String(hello)) as { name: string; href: string };
      const loads = pages.get(name) ?? [];
      const page: DrivenPage = {
        load: loads.length + 1,
        href,
        run: (body) =>
          new Promise((resolve, reject) => {
            const id = ++nextId;
            pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
            socket.send(JSON.stringify({ id, body }));
          }),
      };
      socket.on("message", (data) => {
        const { id, value, error } = JSON.parse(String(data)) as { id: number; value?: unknown; error?: string };
        const waiting = pending.get(id);
        pending.delete(id);
        if (error !== undefined) waiting?.reject(new Error(`in the page: ${error}`));
        else waiting?.resolve(value);
      });
      pages.set(name, [...loads, page]);
    });
  });

  return {
    script: (name, options = {}) => `(() => {
      if (window.__pageDriver) return;
      window.__pageDriver = true;
      // Settings the page reads once at start: set, then load again with them.
      const settings = ${JSON.stringify(options.localStorage ?? {})};
      const missing = Object.entries(settings).filter(([key, value]) => localStorage.getItem(key) !== value);
      if (missing.length > 0) {
        for (const [key, value] of missing) localStorage.setItem(key, value);
        location.reload();
        return;
      }
      const d = ${helpers};
      const AsyncFunction = (async () => {}).constructor;
      const socket = new WebSocket("ws://127.0.0.1:${port}");
      socket.onopen = () => socket.send(JSON.stringify({ name: ${JSON.stringify(name)}, href: location.href }));
      socket.onmessage = async (message) => {
        const { id, body } = JSON.parse(message.data);
        try {
          const value = await new AsyncFunction("d", body)(d);
          socket.send(JSON.stringify({ id, value: value === undefined ? null : value }));
        } catch (error) {
          socket.send(JSON.stringify({ id, error: String(error) + (error && error.stack ? "\\n" + error.stack : "") }));
        }
      };
    })();`,
    page: (name, after = 0, timeoutMs = 90_000) =>
      until(async () => pages.get(name)?.find((page) => page.load > after), timeoutMs),
    loads: (name) => pages.get(name)?.length ?? 0,
    stop: () =>
      new Promise<void>((resolve) => {
        for (const client of server.clients) client.terminate();
        server.close(() => resolve());
      }),
  };
}
