import { Clock } from "lucide-react";

interface TimerChipProps {
  readonly text: string;
  readonly seconds: number;
  readonly onStart: (label: string, seconds: number) => void;
}

export const TimerChip = ({ text, seconds, onStart }: TimerChipProps) => (
  <button
    type="button"
    data-slot="timer-chip"
    className="mx-0.5 inline-flex items-center gap-1 rounded-full bg-primary px-2.5 py-0.5 align-baseline font-sans text-[0.8em] font-medium text-primary-foreground outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background"
    onClick={(event) => {
      event.stopPropagation();
      onStart(text, seconds);
    }}
  >
    <Clock className="size-[0.9em]" />
    {text}
  </button>
);
