/** The strong random source behind ids, keys and nonces. */
export interface RandomBytes {
  readonly create: (length: number) => Uint8Array;
}

export const createRandomBytes = (): RandomBytes => ({
  create: (length) => {
    const bytes = new Uint8Array(length);
    // getRandomValues fills at most 65536 bytes per call.
    for (let offset = 0; offset < length; offset += 65536)
      crypto.getRandomValues(bytes.subarray(offset, Math.min(length, offset + 65536)));
    return bytes;
  },
});
