/**
 * The writes of one file between two syncs, as the shell applies them: records
 * of [kind: 1 write, 2 truncate][u64 LE offset or size][u32 LE length][bytes].
 */
export type FileOp =
  | { readonly kind: "write"; readonly offset: number; readonly bytes: Uint8Array }
  | { readonly kind: "truncate"; readonly size: number };

const recordHead = 13;

export const encodeWriteBatch = (ops: ReadonlyArray<FileOp>): Uint8Array => {
  let total = 0;
  for (const op of ops) total += recordHead + (op.kind === "write" ? op.bytes.length : 0);
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  let at = 0;
  for (const op of ops) {
    view.setUint8(at, op.kind === "write" ? 1 : 2);
    view.setBigUint64(at + 1, BigInt(op.kind === "write" ? op.offset : op.size), true);
    view.setUint32(at + 9, op.kind === "write" ? op.bytes.length : 0, true);
    at += recordHead;
    if (op.kind === "write") {
      out.set(op.bytes, at);
      at += op.bytes.length;
    }
  }
  return out;
};

/** Replays the ops onto `block`, the bytes of [start, start + block.length) before them. */
export const applyOps = (block: Uint8Array, start: number, ops: ReadonlyArray<FileOp>): void => {
  const end = start + block.length;
  for (const op of ops) {
    if (op.kind === "write") {
      const from = Math.max(op.offset, start);
      const to = Math.min(op.offset + op.bytes.length, end);
      if (from < to) block.set(op.bytes.subarray(from - op.offset, to - op.offset), from - start);
    } else if (op.size < end) {
      block.fill(0, Math.max(op.size - start, 0));
    }
  }
};
