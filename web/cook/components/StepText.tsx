import type { IngredientMention } from "../mentions/detectIngredientMentions";
import { segmentStep } from "../steps/segmentStep";
import type { MethodStep } from "../steps/splitMethodIntoSteps";
import { IngredientChip } from "./IngredientChip";
import { TimerChip } from "./TimerChip";

interface StepTextProps {
  readonly step: MethodStep;
  readonly mentions: ReadonlyArray<IngredientMention>;
  readonly inlineUnits: boolean;
  readonly ratio: number;
  readonly onStartTimer: (label: string, seconds: number) => void;
  readonly onToggleIngredient: (ingredientId: string) => void;
}

export const StepText = ({ step, mentions, inlineUnits, ratio, onStartTimer, onToggleIngredient }: StepTextProps) => {
  const segments = segmentStep(step, mentions);
  return (
    <p className="font-heading text-2xl leading-relaxed sm:text-3xl">
      {segments.map((segment, index) =>
        segment.type === "timer" ? (
          <TimerChip key={index} text={segment.content} seconds={segment.seconds} onStart={onStartTimer} />
        ) : segment.type === "ingredient" ? (
          <IngredientChip key={index} mention={segment.ingredient} inlineUnits={inlineUnits} ratio={ratio} onToggle={onToggleIngredient} />
        ) : (
          <span key={index}>{segment.content}</span>
        ),
      )}
    </p>
  );
};
