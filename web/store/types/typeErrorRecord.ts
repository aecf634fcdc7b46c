// Below the type system and its error texts alike, so that formatting an
// error never has to reach back up into the types that raise it.

/** What a failed test reports: the test's name and the rejected input. */
export interface TypeErrorRecord<Name extends string = string> {
  readonly type: Name;
  readonly value: unknown;
}

/** Set, not enumerable, on the error records of secret types: messages then hide the value. */
export const SecretErrorMark: unique symbol = Symbol("darvo.SecretError");
