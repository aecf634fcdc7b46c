import { detectStepTimers, type StepTimer } from "./detectStepTimers";

export interface MethodStep {
  readonly index: number;
  readonly text: string;
  readonly timers: ReadonlyArray<StepTimer>;
}

const stepNumber = /^\d+[.)]\s*/;

/** Only reads the method: a parsed document of its own runs no script and fetches nothing. */
const stepTexts = (method: string): string[] => {
  const document = new DOMParser().parseFromString(method, "text/html");
  for (const tag of ["li", "p"]) {
    const elements = [...document.querySelectorAll(tag)];
    if (elements.length > 0) return elements.map((element) => (element.textContent ?? "").trim());
  }
  return (document.body.textContent ?? "").split(/\r\n|\r|\n/).map((line) => line.trim().replace(stepNumber, ""));
};

export const splitMethodIntoSteps = (method: string | null | undefined): MethodStep[] => {
  if (!method || method.trim() === "") return [];
  return stepTexts(method)
    .filter((text) => text !== "")
    .map((text, index) => ({ index, text, timers: detectStepTimers(text) }));
};
