import { useId, type ReactNode } from "react";

/**
 * What is wrong with a field's text, said under it and announced when it
 * shows. The field takes `fieldProps`: it is marked invalid, and a screen
 * reader reads the problem with it.
 */
export const useFieldProblem = (
  problem: string | undefined,
  slot = "field-problem",
): {
  readonly fieldProps: { readonly "aria-invalid": boolean; readonly "aria-describedby": string | undefined };
  readonly message: ReactNode;
} => {
  const id = useId();
  return {
    fieldProps: { "aria-invalid": problem !== undefined, "aria-describedby": problem === undefined ? undefined : id },
    message:
      problem === undefined ? null : (
        <p id={id} role="alert" data-slot={slot} className="text-sm break-words text-destructive">
          {problem}
        </p>
      ),
  };
};
