export interface StepTimer {
  /** The duration as written, trimmed. */
  readonly text: string;
  readonly seconds: number;
  readonly startIndex: number;
  readonly endIndex: number;
}

const notLetter = "(?![a-z])";
const minuteWord = `(?:minutes|minute|mins|min|m)${notLetter}`;
const range = "(?:to\\s*\\d+\\s*)?";
const hours = `(\\d+)\\s*${range}(?:hours|hour|hrs|hr|h)${notLetter}(?:\\s*(?:(?:and|,)\\s*)?(\\d+)\\s*${minuteWord})?`;
const minutes = `(\\d+)\\s*${range}${minuteWord}`;
const seconds = `(\\d+)\\s*(?:seconds|second|secs|sec|s)${notLetter}`;

// Alternatives are tried in order at each position, so hours win over minutes there; a
// range written with a hyphen is no range form ('10-15 minutes' reads as 15 minutes).
const durations = () => new RegExp(`${hours}|${minutes}|${seconds}`, "gi");

const secondsOf = (match: RegExpExecArray): number => {
  const [, h, hm, m, s] = match.map((group) => (group === undefined ? 0 : Number(group)));
  return h! * 3600 + hm! * 60 + m! * 60 + s!;
};

export const detectStepTimers = (text: string): StepTimer[] => {
  const timers: StepTimer[] = [];
  for (const match of text.matchAll(durations())) {
    const total = secondsOf(match);
    if (total === 0) continue;
    const written = match[0];
    const startIndex = match.index + (written.length - written.trimStart().length);
    const trimmed = written.trim();
    timers.push({ text: trimmed, seconds: total, startIndex, endIndex: startIndex + trimmed.length });
  }
  return timers;
};

/** '01:30' below an hour, '1:00:00' from an hour on. */
export const formatTimerClock = (totalSeconds: number): string => {
  const hours = Math.floor(totalSeconds / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const pad = (value: number) => String(value).padStart(2, "0");
  const clock = `${pad(minutes)}:${pad(totalSeconds % 60)}`;
  return hours > 0 ? `${hours}:${clock}` : clock;
};
