// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UpdateBanner } from "./UpdateBanner";
import { useAppUpdater, type AppUpdater, type UpdaterBridge } from "./useAppUpdater";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Listener = (message: unknown) => void;

/** A bridge whose download sends the given events 10 ms apart and records what was called. */
const scriptedBridge = (events: unknown[], options: { check?: () => unknown } = {}) => {
  const calls: string[] = [];
  const bridge: UpdaterBridge = {
    Channel: class {
      constructor(readonly listener: Listener) {}
    } as never,
    invoke: async (command: string, args?: unknown) => {
      calls.push(command);
      if (command === "plugin:updater|check") return options.check ? options.check() : { rid: 7, version: "0.3.0", body: "Notes" };
      if (command === "plugin:updater|download_and_install") {
        const { onEvent } = args as { onEvent: { listener: Listener } };
        for (const event of events) {
          await new Promise((resolve) => setTimeout(resolve, 10));
          onEvent.listener(event);
        }
      }
      return undefined;
    },
  };
  return { bridge, calls };
};

let container: HTMLDivElement;
let root: ReturnType<typeof createRoot>;
const mount = (bridge: UpdaterBridge) => {
  const box: { current?: AppUpdater } = {};
  const Probe = () => {
    box.current = useAppUpdater(bridge);
    return createElement(UpdateBanner, { useUpdater: () => box.current! });
  };
  act(() => root.render(createElement(Probe)));
  return () => box.current!;
};

/** The progress shown after each of the download's events. */
const progressWhileInstalling = async (updater: () => AppUpdater, events: number) => {
  const shown: number[] = [];
  let done: Promise<void> | undefined;
  act(() => void (done = updater().install()));
  for (let i = 0; i < events; i++) {
    await act(async () => void (await vi.advanceTimersByTimeAsync(10)));
    shown.push(updater().progress);
  }
  await act(async () => await done);
  return shown;
};

beforeEach(() => {
  vi.useFakeTimers();
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

describe("application updates", () => {
  it("checks after 3 s, offers the version, downloads with progress and restarts", async () => {
    const script = scriptedBridge([
      { event: "Started", data: { contentLength: 200 } },
      { event: "Progress", data: { chunkLength: 50 } },
      { event: "Progress", data: { chunkLength: 150 } },
      { event: "Finished" },
    ]);
    const updater = mount(script.bridge);
    await act(async () => void (await vi.advanceTimersByTimeAsync(2_999)));
    expect(script.calls).toEqual([]);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1)));
    expect(updater()).toMatchObject({ status: "available", version: "0.3.0", notes: "Notes" });
    expect(container.textContent).toContain("Version 0.3.0 is available");

    expect(await progressWhileInstalling(updater, 4)).toEqual([0, 25, 100, 100]);
    expect(updater().status).toBe("ready");
    expect(script.calls.slice(-2)).toEqual(["plugin:updater|download_and_install", "plugin:process|restart"]);
    expect(container.textContent).toContain("Update ready — restarting...");
  });

  it("shows no progress without a length until the download finishes", async () => {
    const script = scriptedBridge([{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 10 } }, { event: "Finished" }]);
    const updater = mount(script.bridge);
    await act(async () => await updater().check());
    expect(await progressWhileInstalling(updater, 3)).toEqual([0, 0, 100]);
  });

  it("hides the banner after a failed check and does nothing more while dismissed", async () => {
    const script = scriptedBridge([], { check: () => Promise.reject(new Error("offline")) });
    const updater = mount(script.bridge);
    await act(async () => await updater().check());
    expect(updater()).toMatchObject({ status: "error", error: "offline" });
    expect(container.querySelector('[data-slot="update-banner"]')).toBeNull();
    await act(async () => await updater().install());
    expect(script.calls).toEqual(["plugin:updater|check"]);
  });

  it("dismisses an offer", async () => {
    const script = scriptedBridge([]);
    const updater = mount(script.bridge);
    await act(async () => await updater().check());
    act(() => updater().dismiss());
    expect(updater().status).toBe("idle");
    expect(container.textContent).toBe("");
  });
});
