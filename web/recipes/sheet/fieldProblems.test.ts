import { describe, expect, it } from "vitest";
import { linesProblem, unsavedProblem } from "./fieldProblems";

describe("what the sheet says of a text over its limit", () => {
  const long = (n: number) => "1 cup flour ".padEnd(n, "x");
  it.each([
    [["2 eggs", long(1000), "salt"], undefined],
    [["2 eggs", long(1002), "salt"], "Line 2 is not saved until it is shorter. An ingredient line can be at most 1,000 characters long; this one has 1,002."],
    [
      [long(1001), "", long(5000)],
      "Line 1 is not saved until it is shorter. An ingredient line can be at most 1,000 characters long; this one has 1,001. " +
        "Line 3 is not saved until it is shorter. An ingredient line can be at most 1,000 characters long; this one has 5,000.",
    ],
  ])("lines %#", (lines, said) => {
    expect(linesProblem(lines)).toBe(said);
  });

  it("a field's problem says that the text is not saved", () => {
    expect(unsavedProblem("A title can be at most 1,000 characters long; this one has 1,001.")).toBe(
      "A title can be at most 1,000 characters long; this one has 1,001. It is not saved until it is shorter.",
    );
    expect(unsavedProblem(undefined)).toBeUndefined();
  });
});
