import { DateIso } from "./stringTypes";

interface SystemTime {
  /** The current instant as a 24-character ISO text. */
  readonly nowIso: () => DateIso;
  /** The same instant in milliseconds since 1970. */
  readonly now: () => number;
}

const nowIso = (): DateIso => {
  const text = new Date().toISOString();
  // Dates beyond year 9999 print with six digits, which no stored date may have.
  if (!DateIso.is(text)) throw new Error("System clock returned invalid ISO date");
  return text;
};

export const systemTime: SystemTime = {
  nowIso,
  now: () => Date.parse(nowIso()),
};
