import type { IngredientMention } from "../mentions/detectIngredientMentions";
import type { MethodStep } from "./splitMethodIntoSteps";

type StepSegment =
  | { readonly type: "text"; readonly content: string }
  | { readonly type: "timer"; readonly content: string; readonly seconds: number }
  | { readonly type: "ingredient"; readonly content: string; readonly ingredient: IngredientMention };

type Item = { start: number; end: number; isTimer: boolean; segment: StepSegment };

/** The pieces a step is drawn from; a timer wins over a mention that starts at the same place. */
export const segmentStep = (step: MethodStep, mentions: ReadonlyArray<IngredientMention>): StepSegment[] => {
  const items: Item[] = [
    ...step.timers.map((timer) => ({
      start: timer.startIndex, end: timer.endIndex, isTimer: true,
      segment: { type: "timer", content: timer.text, seconds: timer.seconds } as const,
    })),
    ...mentions.map((mention) => ({
      start: mention.startIndex, end: mention.endIndex, isTimer: false,
      segment: { type: "ingredient", content: mention.text, ingredient: mention } as const,
    })),
  ].sort((a, b) => a.start - b.start || Number(b.isTimer) - Number(a.isTimer));

  const segments: StepSegment[] = [];
  let end = 0;
  for (const item of items) {
    if (item.start < end) continue;
    if (item.start > end) segments.push({ type: "text", content: step.text.slice(end, item.start) });
    segments.push(item.segment);
    end = item.end;
  }
  if (end < step.text.length || segments.length === 0) segments.push({ type: "text", content: step.text.slice(end) });
  return segments;
};
