import type { TypeErrorRecord } from "./typeErrorRecord";
import { formatTypeError } from "./typeErrorFormat";

export interface Issue {
  readonly message: string;
  readonly path: ReadonlyArray<PropertyKey>;
}

type Reason = { readonly kind: string } & Record<string, unknown>;

/** Flattens a nested error record into one issue per failed leaf test. */
export const errorToIssues = (
  error: TypeErrorRecord,
  redact = false,
  path: ReadonlyArray<PropertyKey> = [],
): Issue[] => {
  const fields = error as TypeErrorRecord & Record<string, unknown>;
  const reason = fields["reason"] as Reason | undefined;
  const descend = (inner: unknown, key: PropertyKey): Issue[] =>
    errorToIssues(inner as TypeErrorRecord, redact, [...path, key]);

  switch (error.type) {
    case "Array":
    case "Set":
      if (reason?.kind === "Element") return descend(reason["error"], reason["index"] as number);
      break;
    case "Record":
      if (reason?.kind === "Key" || reason?.kind === "Value")
        return descend(reason["error"], reason["key"] as string);
      break;
    case "Object":
      if (reason?.kind === "Props")
        return Object.entries(reason["errors"] as Record<string, TypeErrorRecord>).flatMap(
          ([prop, inner]) => descend(inner, prop),
        );
      break;
    case "Union":
      return (fields["errors"] as ReadonlyArray<TypeErrorRecord>).flatMap((inner) =>
        errorToIssues(inner, redact, path),
      );
  }
  return [{ message: formatTypeError(error, redact), path }];
};
