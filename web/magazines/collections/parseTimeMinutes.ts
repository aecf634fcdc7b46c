/** Minutes of the first amount written with a unit: '1 hour 30 minutes' gives 60; '1h30m' gives null. */
export const parseTimeMinutes = (text: string | null | undefined): number | null => {
  if (!text) return null;
  const match = /(\d+)\s*(min|hour|hr)/i.exec(text);
  if (!match) return null;
  const amount = Number(match[1]);
  return /^min/i.test(match[2]!) ? amount : amount * 60;
};

/** Minutes of the first time given, falling back to the next while one reads as nothing or 0. */
export const firstTimeMinutes = (...times: ReadonlyArray<string | undefined>): number | null => {
  let minutes: number | null = null;
  for (const time of times) {
    minutes = parseTimeMinutes(time);
    if (minutes) return minutes;
  }
  return minutes;
};
