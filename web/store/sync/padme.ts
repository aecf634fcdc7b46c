/**
 * The padded length of `n` bytes (Padmé): at most about 12% more, and far
 * fewer distinct lengths for an observer to tell changes apart by.
 */
export const padmeLength = (n: number): number => {
  if (n <= 0) return 0;
  // Bit lengths by text, not Math.log2, which rounds up just below powers of two.
  const e = n.toString(2).length - 1;
  const s = e === 0 ? 0 : e.toString(2).length;
  const step = 2 ** Math.max(0, e - s);
  return Math.ceil(n / step) * step;
};
