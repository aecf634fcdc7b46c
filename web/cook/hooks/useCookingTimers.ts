import { useCallback, useEffect, useRef, useState } from "react";
import { createCookAlarm, type CookAlarm } from "../alarm";
import {
  dismissTimer, newCookingTimer, pauseOrResume, resetTimer, tickTimers, type CookingTimer,
} from "../cookingTimers";

/**
 * Timers of one screen: they tick once a second while it is shown and are lost when it
 * closes, with the alarm's audio output. Starting, resuming or restarting a timer is the
 * cook's action in which that output may be opened.
 */
export const useCookingTimers = (makeAlarm: () => CookAlarm = createCookAlarm) => {
  const [timers, setTimers] = useState<ReadonlyArray<CookingTimer>>([]);
  // The list as of now, so a tick and a press each start from the other's result and the
  // alarm sounds from the tick itself, once per finished timer.
  const current = useRef(timers);
  const alarmRef = useRef<CookAlarm | null>(null);
  const alarm = useCallback(() => (alarmRef.current ??= makeAlarm()), [makeAlarm]);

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
      for (let i = 0; i < finished; i++) alarmRef.current?.sound();
    }, 1000);
    return () => {
      clearInterval(tick);
      alarmRef.current?.close();
      alarmRef.current = null;
    };
  }, [change]);

  const startTimer = useCallback((label: string, seconds: number) => {
    alarm().prepare();
    const timer = newCookingTimer(label, seconds);
    change((list) => [...list, timer]);
    return timer.id;
  }, [alarm, change]);
  const pauseTimer = useCallback((id: string) => {
    alarm().prepare();
    change((list) => pauseOrResume(list, id));
  }, [alarm, change]);
  const dismiss = useCallback((id: string) => change((list) => dismissTimer(list, id)), [change]);
  const reset = useCallback((id: string) => {
    alarm().prepare();
    change((list) => resetTimer(list, id));
  }, [alarm, change]);

  return { timers, startTimer, pauseTimer, dismissTimer: dismiss, resetTimer: reset };
};
