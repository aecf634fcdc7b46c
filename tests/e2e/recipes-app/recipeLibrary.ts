// A generated library that reads like a real one: varied titles, some long,
// times in several notations, ratings across the range, a few tags. Only one
// recipe mentions tomatoes, in its method.
const dishes = ["Lemon", "Garlic", "Honey", "Ginger", "Smoky", "Crispy", "Slow-cooked", "Roasted", "Spiced", "Herbed", "Creamy", "Zesty"];
const mains = ["chicken", "salmon", "lentil", "chickpea", "mushroom", "pork", "tofu", "beef", "cauliflower", "squash", "prawn", "aubergine"];
const kinds = ["stew", "curry", "traybake", "salad", "soup", "pie", "risotto", "noodles", "tacos", "bake", "skewers", "pilaf"];
const times = ["PT20M", "45 mins", "1 hour", "PT1H30M", "25 minutes", "", "about an hour", "15 min"];
const tagNames = ["Dinner", "Vegetarian", "Quick", "Weekend", "Family", "Spicy"];

export const sunDriedTitle = "Pasta with olives and capers";

export const recipeLibrary = (i: number) => {
  const title =
    i === 7
      ? sunDriedTitle
      : `${dishes[i % 12]} ${mains[Math.floor(i / 12) % 12]} ${kinds[Math.floor(i / 144) % 12]}${i % 17 === 0 ? " with a long list of things that make the title wrap onto a second line" : ""} ${i}`;
  return {
    title,
    method: i === 7 ? "<p>Cook the pasta. Stir in the sun-dried tomatoes and olives.</p>" : `<p>Prepare everything, cook it through and serve warm. Step ${i}.</p>`,
    rating: i % 11,
    totalTime: times[i % times.length] || null,
    lines: [`${1 + (i % 3)} cups ${mains[i % 12]}`, `1 tbsp olive oil`],
    tags: [tagNames[i % 6]!, ...(i % 4 === 0 ? [tagNames[(i + 2) % 6]!] : [])],
  };
};
