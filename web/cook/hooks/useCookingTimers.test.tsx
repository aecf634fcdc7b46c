// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CookAlarm } from "../alarm";
import { useCookingTimers } from "./useCookingTimers";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const recordingAlarm = () => {
  const calls: string[] = [];
  const alarm: CookAlarm = {
    prepare: () => void calls.push("prepare"),
    sound: () => void calls.push("sound"),
    close: () => void calls.push("close"),
  };
  return { alarm, calls };
};

const mount = (alarm: CookAlarm = recordingAlarm().alarm) => {
  const box: { current?: ReturnType<typeof useCookingTimers> } = {};
  const Probe = () => {
    box.current = useCookingTimers(() => alarm);
    return null;
  };
  const root = createRoot(document.createElement("div"));
  act(() => root.render(createElement(Probe)));
  return { hook: () => box.current!, unmount: () => act(() => root.unmount()) };
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("useCookingTimers", () => {
  it("finishes a one-second timer on the next tick and sounds once through the output opened at its start", () => {
    const { alarm, calls } = recordingAlarm();
    const { hook, unmount } = mount(alarm);
    act(() => void hook().startTimer("1 second", 1));
    expect(calls).toEqual(["prepare"]);
    act(() => vi.advanceTimersByTime(1000));
    expect(hook().timers[0]).toMatchObject({ remainingSeconds: 0, isRunning: false, isFinished: true });
    act(() => vi.advanceTimersByTime(3000));
    expect(calls).toEqual(["prepare", "sound"]);
    unmount();
    expect(calls).toEqual(["prepare", "sound", "close"]);
  });

  it("keeps a paused timer through ticks, resumes on a second pause, and resets a finished one", () => {
    const { hook, unmount } = mount();
    let id = "";
    act(() => void (id = hook().startTimer("5 minutes", 3)));
    act(() => hook().pauseTimer(id));
    act(() => vi.advanceTimersByTime(5000));
    expect(hook().timers[0]).toMatchObject({ remainingSeconds: 3, isRunning: false });
    act(() => hook().pauseTimer(id));
    act(() => vi.advanceTimersByTime(3000));
    expect(hook().timers[0]).toMatchObject({ isFinished: true });
    act(() => hook().resetTimer(id));
    expect(hook().timers[0]).toMatchObject({ remainingSeconds: 3, isRunning: true, isFinished: false });
    act(() => hook().dismissTimer(id));
    expect(hook().timers).toEqual([]);
    unmount();
  });
});
