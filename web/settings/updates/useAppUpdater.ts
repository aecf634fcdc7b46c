import { useCallback, useEffect, useRef, useState } from "react";
import { desktopBridge, isDesktopShell, type DesktopBridge } from "../../shell";

type UpdateStatus = "idle" | "checking" | "available" | "downloading" | "ready" | "error";

interface AppUpdateState {
  readonly status: UpdateStatus;
  readonly version?: string;
  readonly notes?: string;
  readonly progress: number;
  readonly error?: string;
}

export interface AppUpdater extends AppUpdateState {
  readonly check: () => Promise<void>;
  readonly install: () => Promise<void>;
  readonly dismiss: () => void;
}

interface UpdateRecord {
  readonly rid: number;
  readonly version: string;
  readonly body?: string | null;
}

type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

type ChannelConstructor = new (onMessage: (message: DownloadEvent) => void) => unknown;
export type UpdaterBridge = Pick<DesktopBridge, "invoke"> & { readonly Channel: ChannelConstructor };

const firstCheckDelayMs = 3_000;
const checkIntervalMs = 3_600_000;

const messageOf = (failure: unknown, fallback: string) =>
  failure instanceof Error ? failure.message : typeof failure === "string" && failure ? failure : fallback;

/** The program's own updates, inside the desktop shell only: checked after 3 s and then hourly. */
export const useAppUpdater = (
  bridge: UpdaterBridge | undefined = isDesktopShell() ? (desktopBridge() as UpdaterBridge | undefined) : undefined,
): AppUpdater => {
  const [state, setState] = useState<AppUpdateState>({ status: "idle", progress: 0 });
  const current = useRef(state);
  const update = useRef<UpdateRecord | null>(null);
  const change = useCallback((next: Partial<AppUpdateState>) => {
    current.current = { ...current.current, ...next };
    setState(current.current);
  }, []);

  const check = useCallback(async () => {
    if (!bridge || current.current.status === "downloading" || current.current.status === "ready") return;
    change({ status: "checking", error: undefined });
    try {
      const found = (await bridge.invoke("plugin:updater|check")) as UpdateRecord | null | undefined;
      if (!found) return change({ status: "idle" });
      update.current = found;
      change({ status: "available", version: found.version, notes: found.body ?? undefined });
    } catch (failure) {
      change({ status: "error", error: messageOf(failure, "Update check failed") });
    }
  }, [bridge, change]);

  const install = useCallback(async () => {
    const offered = update.current;
    if (!bridge || !offered) return;
    change({ status: "downloading", progress: 0 });
    let received = 0;
    let length = 0;
    try {
      const onEvent = new bridge.Channel((message) => {
        if (message.event === "Started") length = message.data?.contentLength ?? 0;
        else if (message.event === "Progress") {
          received += message.data.chunkLength;
          if (length > 0) change({ progress: Math.round((received / length) * 100) });
        } else change({ progress: 100 });
      });
      await bridge.invoke("plugin:updater|download_and_install", { onEvent, rid: offered.rid });
      change({ status: "ready" });
      await bridge.invoke("plugin:process|restart");
    } catch (failure) {
      change({ status: "error", error: messageOf(failure, "Update install failed") });
    }
  }, [bridge, change]);

  const dismiss = useCallback(() => change({ status: "idle" }), [change]);

  useEffect(() => {
    if (!bridge) return;
    const first = setTimeout(() => void check(), firstCheckDelayMs);
    const hourly = setInterval(() => void check(), checkIntervalMs);
    return () => {
      clearTimeout(first);
      clearInterval(hourly);
    };
  }, [bridge, check]);

  return { ...state, check, install, dismiss };
};
