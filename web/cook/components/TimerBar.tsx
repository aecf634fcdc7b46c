import { Clock, Pause, Play, RotateCcw, X } from "lucide-react";
import { Button, cn } from "../../ui";
import type { CookingTimer } from "../cookingTimers";
import { formatTimerClock } from "../steps/detectStepTimers";

interface TimerBarProps {
  readonly timers: ReadonlyArray<CookingTimer>;
  readonly onPause: (id: string) => void;
  readonly onReset: (id: string) => void;
  readonly onDismiss: (id: string) => void;
}

export const TimerBar = ({ timers, onPause, onReset, onDismiss }: TimerBarProps) => {
  if (timers.length === 0) return null;
  return (
    <div className="scrollbar-hide flex gap-2 overflow-x-auto px-4 py-2" data-slot="timer-bar">
      {timers.map((timer) => (
        <div
          key={timer.id}
          data-slot="timer-pill"
          data-finished={timer.isFinished}
          className={cn(
            "flex shrink-0 items-center gap-2 rounded-full border bg-card py-1 pr-1 pl-3 text-sm",
            timer.isFinished && "animate-pulse border-destructive bg-destructive text-destructive-foreground",
          )}
        >
          <Clock className="size-4" />
          <span>{timer.label}</span>
          <span className="font-medium tabular-nums">{formatTimerClock(timer.remainingSeconds)}</span>
          {timer.isFinished ? (
            <Button variant="ghost" size="icon-sm" aria-label="Dismiss timer" onClick={() => onDismiss(timer.id)}><X /></Button>
          ) : (
            <>
              <Button variant="ghost" size="icon-sm" aria-label={timer.isRunning ? "Pause timer" : "Resume timer"}
                onClick={() => onPause(timer.id)}>
                {timer.isRunning ? <Pause /> : <Play />}
              </Button>
              <Button variant="ghost" size="icon-sm" aria-label="Reset timer" onClick={() => onReset(timer.id)}><RotateCcw /></Button>
            </>
          )}
        </div>
      ))}
    </div>
  );
};
