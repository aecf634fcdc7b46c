/** Countdown timers of cook mode as plain list updates, so a tick and a press never lose each other. */
export interface CookingTimer {
  readonly id: string;
  /** The duration as written in the step that started it. */
  readonly label: string;
  readonly totalSeconds: number;
  readonly remainingSeconds: number;
  readonly isRunning: boolean;
  readonly isFinished: boolean;
}

export const newCookingTimer = (label: string, seconds: number, now = Date.now()): CookingTimer => ({
  id: `${now}-${Math.random()}`,
  label,
  totalSeconds: seconds,
  remainingSeconds: seconds,
  isRunning: true,
  isFinished: false,
});

/** One second off every running timer; the same list back when none ran, and how many finished. */
export const tickTimers = (timers: ReadonlyArray<CookingTimer>): { timers: ReadonlyArray<CookingTimer>; finished: number } => {
  let finished = 0;
  let changed = false;
  const next = timers.map((timer) => {
    if (!timer.isRunning || timer.isFinished) return timer;
    changed = true;
    const remainingSeconds = timer.remainingSeconds - 1;
    if (remainingSeconds > 0) return { ...timer, remainingSeconds };
    finished++;
    return { ...timer, remainingSeconds: 0, isRunning: false, isFinished: true };
  });
  return { timers: changed ? next : timers, finished };
};

export const pauseOrResume = (timers: ReadonlyArray<CookingTimer>, id: string) =>
  timers.map((timer) => (timer.id === id ? { ...timer, isRunning: !timer.isRunning } : timer));

export const resetTimer = (timers: ReadonlyArray<CookingTimer>, id: string) =>
  timers.map((timer) =>
    timer.id === id ? { ...timer, remainingSeconds: timer.totalSeconds, isRunning: true, isFinished: false } : timer);

export const dismissTimer = (timers: ReadonlyArray<CookingTimer>, id: string) => timers.filter((timer) => timer.id !== id);
