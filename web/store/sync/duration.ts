/** A span of time: milliseconds, or a text such as "1s", "1m 30s" or "250ms". */
export type Duration = number | string;

const unitMillis: Readonly<Record<string, number>> = {
  ms: 1,
  s: 1000,
  m: 60_000,
  h: 3_600_000,
  d: 86_400_000,
};

const pairPattern = /(\d+(?:\.\d+)?)\s*(ms|s|m|h|d)/y;

/** Sums number-unit pairs ("1m 30s" is 90000); null for any other text. */
export const parseDuration = (text: string): number | null => {
  let total = 0;
  let index = 0;
  let pairs = 0;
  const skipSpaces = () => {
    while (text[index] === " ") index++;
  };
  skipSpaces();
  while (index < text.length) {
    pairPattern.lastIndex = index;
    const match = pairPattern.exec(text);
    if (!match) return null;
    total += Number(match[1]) * (unitMillis[match[2] as string] as number);
    index = pairPattern.lastIndex;
    pairs++;
    skipSpaces();
  }
  return pairs > 0 ? total : null;
};

/** Options are written by us, so a text that does not parse is a programming error. */
export const durationToMillis = (duration: Duration): number => {
  if (typeof duration === "number") return duration;
  const millis = parseDuration(duration);
  if (millis == null) throw new Error(`Invalid duration: ${duration}`);
  return millis;
};
