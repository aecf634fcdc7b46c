// A generated recipe library for the search benchmarks, written in a cook's
// vocabulary of a few thousand words. Words are drawn by rank (Zipf): "salt",
// "cup" and "onion" come up everywhere, most words only now and then, as in a
// real library, whose index holds many rare words beside a few common ones.
import { cuisines, describing, dishes, ingredients, joining, kitchenNouns, tools, varieties, verbs } from "./recipeVocabulary";

const plural = (noun: string): string => {
  if (/(s|x|z|ch|sh)$/.test(noun)) return `${noun}es`;
  if (/[^aeiou]y$/.test(noun)) return `${noun.slice(0, -1)}ies`;
  if (/(tomato|potato|mango)$/.test(noun)) return `${noun}es`;
  return `${noun}s`;
};

const withPlurals = (nouns: ReadonlyArray<string>) => [...new Set(nouns.flatMap((noun) => [noun, plural(noun)]))];

const units = ["cup", "cups", "tbsp", "tsp", "tablespoons", "teaspoons", "g", "kg", "ml", "l", "oz", "lb",
  "pinch", "handful", "can", "jar", "packet", "bunch", "clove", "cloves", "slices", "sprigs", ""];
const quantities = ["1", "2", "3", "4", "6", "8", "½", "¼", "¾", "1 ½", "2 ½", "100", "200", "250", "400", "500"];
const prepTimes = ["10 mins", "PT15M", "20 minutes", null, "5 min", "PT30M", "1 hour"];
const cookTimes = ["PT45M", "25 mins", null, "1 hour 20 mins", "PT2H", "40 minutes", "15 min", "3 hrs", "PT1H10M", "about an hour", "12 minutes"];
const totalTimes = ["PT1H", "35 mins", "1 hour 30 minutes", null, "PT25M", "2 hrs", "50 min", "4 hours", "PT1H20M"];
const pastForms = verbs.filter((verb) => /(ed|en)$/.test(verb));
// "it thickens", "the sauce reduces": the third-person form of each plain verb.
const verbForms = [...new Set(verbs.flatMap((verb) => (/(ed|en|ing)$/.test(verb) ? [verb] : [verb, plural(verb)])))];

export const createLibrary = (seed: number) => {
  // mulberry32: small, seeded, and with no run of repeats a float LCG falls into.
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let x = state;
    x = Math.imul(x ^ (x >>> 15), x | 1);
    x ^= x + Math.imul(x ^ (x >>> 7), x | 61);
    return ((x ^ (x >>> 14)) >>> 0) / 2 ** 32;
  };

  /** Draws from `words` with weight 1 / rank, after shuffling their ranks once. */
  const byRank = (words: ReadonlyArray<string>) => {
    const ranked = [...words];
    for (let i = ranked.length - 1; i > 0; i--) {
      const j = Math.floor(random() * (i + 1));
      [ranked[i], ranked[j]] = [ranked[j]!, ranked[i]!];
    }
    const cumulative: number[] = [];
    let total = 0;
    for (let rank = 1; rank <= ranked.length; rank++) cumulative.push((total += 1 / rank));
    return () => {
      const target = random() * total;
      let low = 0;
      let high = cumulative.length - 1;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (cumulative[middle]! < target) low = middle + 1;
        else high = middle;
      }
      return ranked[low]!;
    };
  };

  const ingredient = byRank(withPlurals(ingredients));
  const dish = byRank(withPlurals(dishes));
  const cuisine = byRank(cuisines);
  const verb = byRank(verbForms);
  const tool = byRank(withPlurals(tools));
  const adjective = byRank(describing);
  const glue = byRank(joining);
  const thing = byRank(kitchenNouns);
  const variety = byRank(varieties);
  const of = <T>(values: ReadonlyArray<T>) => values[Math.floor(random() * values.length)]!;
  const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

  const sentence = (): string => {
    const shapes = [
      () => `${verb()} the ${ingredient()} ${glue()} ${ingredient()} ${glue()} the ${tool()}`,
      () => `${verb()} ${adjective()} until ${adjective()} and ${adjective()}, about ${of(quantities)} minutes`,
      () => `${verb()} the ${adjective()} ${ingredient()}, ${verb()} ${glue()} ${ingredient()} ${glue()} ${verb()} ${adjective()}`,
      () => `${glue()} ${verb()} ${ingredient()} ${glue()} ${tool()} ${glue()} ${adjective()} ${ingredient()}`,
      () => `${verb()} ${glue()} ${of(quantities)} ${tool()} ${glue()} ${adjective()} ${dish()}`,
      () => `${verb()} the ${thing()} ${glue()} the ${thing()} ${glue()} ${adjective()}`,
      () => `${glue()} ${thing()} ${verb()} ${glue()} ${variety()} ${ingredient()} ${glue()} ${thing()}`,
    ];
    return `${capital(of(shapes)())}.`;
  };

  const paragraph = () => Array.from({ length: 2 + Math.floor(random() * 4) }, sentence).join(" ");

  const line = () => {
    const unit = of(units);
    const name = random() < 0.2 ? `${ingredient()} ${ingredient()}` : ingredient();
    const description = random() < 0.4 ? `, ${of(pastForms)}` : "";
    const kind = random() < 0.3 ? `${adjective()} ` : random() < 0.2 ? `${variety()} ` : "";
    return `${of(quantities)}${unit ? ` ${unit}` : ""} ${kind}${name}${description}`;
  };

  const title = () => {
    const words = [
      random() < 0.35 ? cuisine() : random() < 0.2 ? variety() : "",
      random() < 0.3 ? adjective() : "",
      ingredient(),
      random() < 0.4 ? `and ${ingredient()}` : "",
      dish(),
    ].filter((word) => word !== "");
    return capital(words.join(" "));
  };

  // What people type into the search box: names of ingredients, dishes and cuisines.
  const searchWord = byRank([...withPlurals(ingredients), ...withPlurals(dishes), ...cuisines, ...varieties]);

  const someTag = () => (random() < 0.5 ? cuisine() : random() < 0.5 ? dish() : adjective());

  /**
   * Recipe number i: a title, a method of 4 to 14 paragraphs (about 100 to 500 words, as
   * recipes saved from the web have), 5 to 14 ingredient lines, one or two tags, and times
   * written the ways imported recipes write them (some missing).
   */
  const recipe = (i: number) => {
    const tag = someTag();
    return {
      // The times come from the number, not the random draws, so the rest of the library is
      // the same whether or not they are used.
      prepTime: prepTimes[i % prepTimes.length]!,
      cookTime: cookTimes[i % cookTimes.length]!,
      totalTime: totalTimes[i % totalTimes.length]!,
      title: title(),
      method: Array.from({ length: 4 + Math.floor(random() * 11) }, () => `<p>${paragraph()}</p>`).join(""),
      rating: i % 11,
      lines: Array.from({ length: 5 + Math.floor(random() * 10) }, line),
      tag,
      tags: random() < 0.5 ? [tag] : [...new Set([tag, someTag()])],
    };
  };
  return { pick: searchWord, recipe };
};
