const isoDuration = /^P(?:(\d+)D)?T?(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?$/i;

/** An ISO 8601 duration as "1h 30m", "2 hours" or "45 min"; other texts unchanged. */
export const isoDurationToText = (text: string | undefined | null): string | undefined => {
  if (!text) return undefined;
  const match = isoDuration.exec(text);
  if (!match) return text;
  const [, days, hours, minutes, seconds] = match.map((part) => Number(part ?? 0));
  const total = Math.round((hours! + 24 * days!) * 60 + minutes! + seconds! / 60);
  if (total === 0) return undefined;
  const h = Math.floor(total / 60);
  const m = total % 60;
  if (h && m) return `${h}h ${m}m`;
  if (h) return `${h} hour${h > 1 ? "s" : ""}`;
  return `${m} min`;
};
