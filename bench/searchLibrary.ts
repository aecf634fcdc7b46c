// A generated recipe library for the search benchmarks: the same words again
// and again, as real recipes share "cup", "salt" and "onion".
const words = ["tomato", "basil", "garlic", "onion", "lemon", "chicken", "beef", "rice", "pasta", "butter",
  "cream", "crème", "pepper", "ginger", "soy", "honey", "apple", "pear", "walnut", "thyme", "salmon", "bean"];

export const createLibrary = (seed: number) => {
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
  const pick = () => words[Math.floor(random() * words.length)]!;
  const phrase = (n: number) => Array.from({ length: n }, pick).join(" ");
  /** Recipe number i: a title, a 60-word method, 8 ingredient lines and a tag. */
  const recipe = (i: number) => ({
    title: `${phrase(3)} ${i}`,
    method: `<p>${phrase(60)}</p>`,
    rating: i % 11,
    lines: Array.from({ length: 8 }, () => `1 cup ${phrase(2)}`),
    tag: pick(),
  });
  return { pick, recipe };
};
