const hourWord = "(?:hours|hour|hrs|hr|h)";
const isoDuration = /^pt(?:(\d+)h)?(?:(\d+)m)?/;
const hoursPattern = new RegExp(`(\\d+)\\s*${hourWord}`);
// A minute match must not be the start of an hour word ("1 h" of "1 hour" is no minute).
const minutesPattern = new RegExp(`(\\d+)\\s*(?:minutes|minute|mins|min|m)(?!\\s*${hourWord})`);

/**
 * Minutes of a recipe time text such as 'PT1H30M', '1 hour 20 mins' or '45';
 * nothing when no minutes can be read. An ISO duration without hours and
 * minutes gives 0.
 */
export const parseDurationMinutes = (text: string | null | undefined): number | undefined => {
  if (!text) return undefined;
  const lower = text.toLowerCase().trim();
  const iso = isoDuration.exec(lower);
  if (iso) return Number(iso[1] ?? 0) * 60 + Number(iso[2] ?? 0);
  const hours = hoursPattern.exec(lower);
  const minutes = minutesPattern.exec(lower);
  let sum = (hours ? Number(hours[1]) * 60 : 0) + (minutes ? Number(minutes[1]) : 0);
  if (sum === 0 && /^\d+$/.test(lower)) sum = Number(lower);
  return sum > 0 ? sum : undefined;
};
