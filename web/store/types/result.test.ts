import { describe, expect, it } from "vitest";
import { err, getOrNull, getOrThrow, ok, tryCatch } from "./result";

describe("Result", () => {
  it("gives the value of a success and null or an exception for a failure", () => {
    expect(getOrThrow(ok(3))).toBe(3);
    expect(getOrNull(ok(3))).toBe(3);
    expect(getOrNull(err({ type: "X" }))).toBeNull();
    const error = { type: "MinLength", value: "", min: 1 };
    let thrown: unknown;
    try {
      getOrThrow(err(error));
    } catch (e) {
      thrown = e;
    }
    expect(thrown).toBeInstanceOf(Error);
    expect((thrown as Error).message).toBe("getOrThrow");
    expect((thrown as Error).cause).toBe(error);
  });

  it("has no value field content for operations that produce nothing", () => {
    expect(ok()).toEqual({ ok: true, value: undefined });
  });

  it("turns an exception into a failure through the mapping", () => {
    expect(tryCatch(() => 5, () => "never")).toEqual({ ok: true, value: 5 });
    expect(
      tryCatch(
        () => {
          throw new Error("boom");
        },
        (e) => ({ type: "Failed", message: (e as Error).message }),
      ),
    ).toEqual({ ok: false, error: { type: "Failed", message: "boom" } });
  });
});
