// Years, months and weeks before the T: no cooking time is written in them, and "P1M" is a
// month, not a minute. Hours and minutes may stand without the T, as some pages write them.
const isoDuration =
  /^P(?:(\d+(?:\.\d+)?)Y)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)W)?(?:(\d+)D)?(?:T?(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$/i;
const beginsLikeIso = /^P(?:T|\d)/i;

/**
 * An ISO 8601 duration as "1h 30m", "2 hours" or "45 min"; nothing for one that gives no
 * cooking time ('P1M', 'P1W', 'PT20S'); other texts unchanged.
 */
export const isoDurationToText = (text: string | undefined | null): string | undefined => {
  if (!text) return undefined;
  const match = isoDuration.exec(text);
  if (!match) return beginsLikeIso.test(text) ? undefined : text;
  const [, years, months, weeks, days, hours, minutes, seconds] = match.map((part) => Number(part ?? 0));
  if (years || months || weeks) return undefined;
  const total = Math.round((hours! + 24 * days!) * 60 + minutes! + seconds! / 60);
  if (total === 0) return undefined;
  const h = Math.floor(total / 60);
  const m = total % 60;
  if (h && m) return `${h}h ${m}m`;
  if (h) return `${h} hour${h > 1 ? "s" : ""}`;
  return `${m} min`;
};
