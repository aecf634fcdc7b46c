import { methodBlocks } from "../../method";
import { detectStepTimers, type StepTimer } from "./detectStepTimers";

export interface MethodStep {
  readonly index: number;
  readonly text: string;
  readonly timers: ReadonlyArray<StepTimer>;
}

const stepNumber = /^\d+[.)]\s*/;

/**
 * Every block of the method is a step, in document order: an introduction or a closing
 * paragraph beside a list is as much a step as the list's items, and a heading ('For the
 * sauce:') is a step of its own. An item holding a list is a step of its own words only;
 * its inner items are the steps after it.
 */
export const splitMethodIntoSteps = (method: string | null | undefined): MethodStep[] =>
  methodBlocks(method)
    .map((block) => (block.kind === "line" ? block.text.replace(stepNumber, "") : block.text))
    .filter((text) => text !== "")
    .map((text, index) => ({ index, text, timers: detectStepTimers(text) }));
