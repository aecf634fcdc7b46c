import { useCallback, useEffect, useRef, useState } from "react";
import { playAlarm } from "../alarm";
import {
  dismissTimer, newCookingTimer, pauseOrResume, resetTimer, tickTimers, type CookingTimer,
} from "../cookingTimers";

/** Timers of one screen: they tick once a second while it is shown and are lost when it closes. */
export const useCookingTimers = (alarm: () => void = playAlarm) => {
  const [timers, setTimers] = useState<ReadonlyArray<CookingTimer>>([]);
  // The list as of now, so a tick and a press each start from the other's result and the
  // alarm sounds from the tick itself, once per finished timer.
  const current = useRef(timers);
  const alarmRef = useRef(alarm);
  alarmRef.current = alarm;

  const change = useCallback((update: (list: ReadonlyArray<CookingTimer>) => ReadonlyArray<CookingTimer>) => {
    const next = update(current.current);
    if (next === current.current) return;
    current.current = next;
    setTimers(next);
  }, []);

  useEffect(() => {
    const tick = setInterval(() => {
      const { timers: next, finished } = tickTimers(current.current);
      change(() => next);
      for (let i = 0; i < finished; i++) alarmRef.current();
    }, 1000);
    return () => clearInterval(tick);
  }, [change]);

  const startTimer = useCallback((label: string, seconds: number) => {
    const timer = newCookingTimer(label, seconds);
    change((list) => [...list, timer]);
    return timer.id;
  }, [change]);
  const pauseTimer = useCallback((id: string) => change((list) => pauseOrResume(list, id)), [change]);
  const dismiss = useCallback((id: string) => change((list) => dismissTimer(list, id)), [change]);
  const reset = useCallback((id: string) => change((list) => resetTimer(list, id)), [change]);

  return { timers, startTimer, pauseTimer, dismissTimer: dismiss, resetTimer: reset };
};
