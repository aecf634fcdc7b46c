import { brand } from "./brand";
import { packMessagePack } from "./messagePack";
import { check, type InferType, type Type, type TypeErrorRecord } from "./type";

/** The largest write, in MessagePack bytes of its validated record. */
export const maxMutationSize = 655360;

export const validMutationSize = <P extends Type<Record<string, unknown>, any, any, any>>(parent: P) =>
  brand("ValidMutationSize", parent, (value: InferType<P>) =>
    check<InferType<P>, TypeErrorRecord<"ValidMutationSize">>(
      packMessagePack(value).length <= maxMutationSize,
      value,
      () => ({ type: "ValidMutationSize", value }),
    ),
  );
