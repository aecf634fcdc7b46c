// Reaches the database worker the way the store does: one module worker, messages in order.
import type { PoolRequest, PoolResponse } from "./worker";

const worker = new Worker(new URL("./worker.ts", import.meta.url), { type: "module" });
let nextId = 0;
const pending = new Map<number, (response: PoolResponse) => void>();
worker.onmessage = (event: MessageEvent<PoolResponse>) => {
  pending.get(event.data.id)?.(event.data);
  pending.delete(event.data.id);
};

const call = (request: Omit<PoolRequest, "id">): Promise<PoolResponse> =>
  new Promise((resolve) => {
    const id = nextId++;
    pending.set(id, resolve);
    worker.postMessage({ ...request, id });
  });

Object.assign(window, { storeCall: call });
