import { describe, expect, it } from "vitest";
import { parseServingsCount, scaleIngredientLine } from "./servings";

describe("servings", () => {
  it.each([["4", 4], ["Serves 4-6", 4], ["Makes 12 cookies", 12], ["two", undefined], ["", undefined], [undefined, undefined]])(
    "%j reads as %j", (text, count) => {
      expect(parseServingsCount(text)).toBe(count);
    });

  it.each([
    // Only the amount changes; the rest stays as written, the unit word agreeing with it.
    ["2 cups flour, sifted", 4, 8, "4 cups flour, sifted"],
    ["1/2 tsp salt", 4, 6, "3/4 tsp salt"],
    ["3 eggs", 4, 2, "1½ eggs"],
    ["1 T sugar", 4, 6, "1½ T sugar"],
    ["2-3 cups stock", 4, 8, "4-6 cups stock"],
    ["1 (14 oz) can diced tomatoes", 2, 3, "1½ (14 oz) cans diced tomatoes"],
    ["1 (28 oz) can Crushed Tomatoes", 2, 3, "1½ (28 oz) cans Crushed Tomatoes"],
    ["1 1/2 cups milk", 3, 1, "1/2 cup milk"],
    ["1½ cups milk", 3, 4, "2 cups milk"],
    ["2 pinches salt", 2, 1, "1 pinch salt"],
    ["1 pinch salt", 1, 3, "3 pinches salt"],
    ["1 tomato", 1, 2, "2 tomatoes"],
    // An amount that does not open the line is scaled where it stands.
    ["Flour 200 g, sifted", 4, 6, "Flour 300 g, sifted"],
    ["Salt to taste", 4, 8, "Salt to taste"],
    ["For the sauce:", 4, 8, "For the sauce:"],
    ["0 eggs", 4, 8, "0 eggs"],
    ["2 cups flour", 4, 4, "2 cups flour"],
    ["2 cups flour", 0, 4, "2 cups flour"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });

  // Every amount of the line's food is scaled, written as the cook wrote amounts; a size
  // that describes a container, and amounts that are no measure of the food, stay.
  it.each([
    // both ends of a range, whatever joins them
    ["1/4-1/2 cup milk", 4, 8, "1/2-1 cup milk"],
    ["1/4 - 1/2 tsp chili flakes", 4, 8, "1/2 - 1 tsp chili flakes"],
    ["2 to 3 tbsp soy sauce", 4, 8, "4 to 6 tbsp soy sauce"],
    ["2 or 3 carrots", 4, 8, "4 or 6 carrots"],
    ["1-2 tbsp oil", 4, 8, "2-4 tbsp oil"],
    ["1.5–2 kg beef", 4, 6, "2.25–3 kg beef"],
    ["½ to 1 cup stock", 4, 6, "¾ to 1½ cups stock"],
    ["2 to 2 cups stock", 4, 8, "4 to 4 cups stock"],
    // a whole number "and" a fraction, and an equivalent in brackets
    ["2 and 1/4 teaspoons (7 g) dried yeast", 4, 8, "4 1/2 teaspoons (14 g) dried yeast"],
    ["1 and ½ cups sugar", 4, 2, "¾ cup sugar"],
    // equivalents after a slash or in brackets after a measure
    ["60 g/2¼ oz cornflour", 4, 8, "120 g/4½ oz cornflour"],
    ["8 oz / 225 g butter", 4, 8, "16 oz / 450 g butter"],
    ["⅓ cup (80 ml) milk", 4, 8, "⅔ cup (160 ml) milk"],
    ["1 cup (5 oz/142 g) flour", 4, 8, "2 cups (10 oz/284 g) flour"],
    ["1 cup (240 ml or 8 fl oz) milk", 4, 8, "2 cups (480 ml or 16 fl oz) milk"],
    ["2 cups flour (about 250 g), sifted", 4, 6, "3 cups flour (about 375 g), sifted"],
    ["1 cup (2 sticks) butter", 4, 2, "½ cup (1 stick) butter"],
    // amounts added together, and those of a food offered instead
    ["1 tablespoon plus 1 teaspoon baking powder", 4, 8, "2 tablespoons plus 2 teaspoons baking powder"],
    ["1 cup + 2 tbsp flour", 4, 8, "2 cups + 4 tbsp flour"],
    ["1 Tbsp. + 1 tsp. sugar", 4, 8, "2 Tbsp. + 2 tsp. sugar"],
    ["2 cups flour, plus 2 tbsp", 4, 8, "4 cups flour, plus 4 tbsp"],
    ["3 cups bread flour, plus more for dusting", 4, 8, "6 cups bread flour, plus more for dusting"],
    ["1 cup milk / 240 ml water", 4, 8, "2 cups milk / 480 ml water"],
    ["2 cups cooked or 1 cup dry rice", 4, 8, "4 cups cooked or 2 cups dry rice"],
    ["1 tsp salt (or 1/2 tsp table salt)", 4, 8, "2 tsp salt (or 1 tsp table salt)"],
    // a container's size stays
    ["1½ (28 oz) cans tomatoes", 4, 8, "3 (28 oz) cans tomatoes"],
    ["1 can kidney beans (19 oz)", 4, 8, "2 cans kidney beans (19 oz)"],
    ["2 cans (400g) chickpeas, drained", 4, 6, "3 cans (400g) chickpeas, drained"],
    ["2 x 400g tins tomatoes", 4, 8, "4 x 400g tins tomatoes"],
    ["1 (2-inch) piece ginger", 4, 8, "2 (2-inch) pieces ginger"],
    // brackets that hold no measure of the line's food stay
    ["1 lb ground beef (80/20)", 4, 8, "2 lb ground beef (80/20)"],
    ["1 cup flour (sifted)", 4, 8, "2 cups flour (sifted)"],
    ["3 eggs (150 g)", 4, 8, "6 eggs (150 g)"],
    // cases that were right stay right
    ["⅛ tsp salt", 4, 8, "¼ tsp salt"],
    ["1 1/2 lb beef", 4, 8, "3 lb beef"],
    ["3 eggs", 4, 8, "6 eggs"],
    ["salt to taste", 4, 8, "salt to taste"],
    ["1-1/2 cups sugar", 4, 6, "2 1/4 cups sugar"],
    ["1 - 1/2 cups milk", 4, 8, "3 cups milk"],
    // a comma before one or two digits is a decimal comma; before three it may be a thousands separator: shown as written
    ["1,5 kg flour", 4, 8, "3 kg flour"],
    ["1,500 g flour", 4, 8, "1,500 g flour"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });

  // Real lines whose amounts were left as written, or written so that the words disagree.
  it.each([
    // an amount that does not open the line
    ["Juice of 1 lime", 4, 8, "Juice of 2 limes"],
    ["Juice from 1/2 lime", 4, 8, "Juice from 1 lime"],
    ["Zest of 3-4 oranges (about 1.5 tbsp)", 4, 8, "Zest of 6-8 oranges (about 3 tbsp)"],
    ["Parsley, 1 bunch", 4, 8, "Parsley, 2 bunches"],
    ["Scant 2 cups chicken broth", 4, 2, "Scant 1 cup chicken broth"],
    ["optional: 2 teaspoons Cognac or brandy", 4, 8, "optional: 4 teaspoons Cognac or brandy"],
    ["One 15-ounce (425g) can pumpkin", 4, 8, "Two 15-ounce (425g) cans pumpkin"],
    ["1 egg, beaten with 2 tbsp cold water", 4, 8, "2 eggs, beaten with 4 tbsp cold water"],
    // an equivalent in two units, and one of what all the things counted come to
    ["750g (1 lb 10 oz) potatoes", 4, 8, "1500g (3 lb 4 oz) potatoes"],
    ["2 bone-in chicken breasts, skin removed (1 to 1 1/2 pounds)", 4, 8, "4 bone-in chicken breasts, skin removed (2 to 3 pounds)"],
    // the size of each thing counted stays, and the words agree with the number
    ["1 15-ounce can black beans", 4, 8, "2 15-ounce cans black beans"],
    ["1 13oz. can coconut milk ($1.99)", 4, 8, "2 13oz. cans coconut milk ($1.99)"],
    ["1 ½-inch knob ginger", 4, 8, "2 ½-inch knobs ginger"],
    ["2 lemon wedges, for serving", 4, 2, "1 lemon wedge, for serving"],
    ["1 yellow onion, diced", 4, 8, "2 yellow onions, diced"],
    ["⅛ teaspoon salt", 4, 2, "1/16 teaspoon salt"],
    ["1/6 teaspoon baking soda", 4, 2, "1/12 teaspoon baking soda"],
    // an amount that cannot be read for sure stays as written, never a wrong number
    ["Sokeria 1,5tl", 4, 8, "Sokeria 3tl"],
    ["Chicken breasts, cut into 1-inch pieces", 4, 8, "Chicken breasts, cut into 1-inch pieces"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });

  // Real lines in several languages whose amounts stayed as written, or whose words disagreed:
  // a decimal comma is scaled and written with its comma, an equivalent moves with the line.
  it.each([
    ["1,1 l Gemüsebouillon", 4, 8, "2,2 l Gemüsebouillon"],
    ["1,1 l Gemüsebouillon", 4, 2, "0,55 l Gemüsebouillon"],
    ["1,3 kg hel kylling", 4, 8, "2,6 kg hel kylling"],
    ["1,3 kg hel kylling", 4, 2, "0,65 kg hel kylling"],
    ["vanille-extract 1,5tl", 4, 8, "vanille-extract 3tl"],
    ["vanille-extract 1,5tl", 4, 2, "vanille-extract 0,75tl"],
    ["Fragole 1,1 kg", 4, 8, "Fragole 2,2 kg"],
    ["Fragole 1,1 kg", 4, 2, "Fragole 0,55 kg"],
    ["1 1/4 cups all-purpose or plain flour, ((6.3oz | 180g))", 4, 8, "2 1/2 cups all-purpose or plain flour, ((12.6oz | 360g))"],
    ["Juice of 1 lemon (approx. ¼ cup lemon juice)", 4, 8, "Juice of 2 lemons (approx. ½ cup lemon juice)"],
    ["Vinegar, ~15 g", 4, 8, "Vinegar, ~30 g"],
    ["2,5 deciliter sødmælk", 4, 8, "5 deciliter sødmælk"],
    ["1 tiny pinch salt", 4, 8, "2 tiny pinches salt"],
    ["2 large heads romaine lettuce, chopped", 4, 2, "1 large head romaine lettuce, chopped"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });

  // A group in brackets is an equivalent only when it holds amounts alone (or one rough amount
  // and what it is of: '(approx. ¼ cup lemon juice)'), and a "plus" inside
  // one adds nothing to the line's amount.
  it.each([
    ["1 cup sugar (plus 2 tbsp for sprinkling)", 4, 8, "2 cups sugar (plus 2 tbsp for sprinkling)"],
    ["1 cup flour (sifted, plus 2 tbsp for dusting)", 4, 8, "2 cups flour (sifted, plus 2 tbsp for dusting)"],
    ["2 1/4 tsp instant yeast (7 g packet)", 4, 8, "4 1/2 tsp instant yeast (7 g packet)"],
    ["1 cup flour (120 g, sifted twice)", 4, 8, "2 cups flour (120 g, sifted twice)"],
  ])("%j from %i to %i servings is %j", (line, base, target, scaled) => {
    expect(scaleIngredientLine(line, base, target)).toBe(scaled);
  });
});
