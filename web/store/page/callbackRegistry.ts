import { createId, type Id } from "../types/id";
import type { RandomBytes } from "../types/random";

/** Callbacks waiting for the worker's answer, known to it only by id. */
interface CallbackRegistry<A> {
  readonly register: (callback: (arg: A) => void) => Id;
  /** Runs the callback once and forgets it; an unknown id does nothing. */
  readonly execute: (id: Id, arg: A) => void;
}

export const createCallbackRegistry = <A = void>(randomBytes: RandomBytes): CallbackRegistry<A> => {
  const callbacks = new Map<Id, (arg: A) => void>();
  return {
    register: (callback) => {
      const id = createId(randomBytes);
      callbacks.set(id, callback);
      return id;
    },
    execute: (id, arg) => {
      const callback = callbacks.get(id);
      if (!callback) return;
      callbacks.delete(id);
      callback(arg);
    },
  };
};
