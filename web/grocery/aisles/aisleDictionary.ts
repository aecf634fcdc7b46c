/**
 * Ingredient names with the aisle they are bought in, one run per aisle. Order matters:
 * the classifier takes the first key contained in a name, so an earlier run wins
 * ("sage" in "sausage" files a sausage under Produce).
 */

const runs: ReadonlyArray<readonly [string, string]> = [
  ["Produce", "tomato|tomatoes|onion|onions|garlic|ginger|potato|potatoes|carrot|carrots|celery|lettuce|spinach|kale|cabbage|broccoli|cauliflower|cucumber|zucchini|eggplant|eggplants|aubergine|bell pepper|capsicum|mushroom|mushrooms|corn|asparagus|green beans|peas|artichoke|beet|beetroot|radish|turnip|parsnip|leek|shallot|shallots|scallion|spring onion|spring onions|green onion|chive|chives|okra|taro|arbi|apple|apples|banana|bananas|orange|oranges|lemon|lemons|lime|limes|mango|mangoes|pineapple|strawberry|strawberries|blueberry|blueberries|raspberry|raspberries|grape|grapes|peach|peaches|pear|pears|plum|plums|cherry|cherries|avocado|kiwi|melon|watermelon|cantaloupe|honeydew|pomegranate|papaya|passion fruit|guava|coconut|parsley|cilantro|basil|mint|dill|rosemary|thyme|sage|tarragon|chervil|marjoram|coriander|coriander leaves"],
  ["Dairy", "milk|cream|heavy cream|sour cream|butter|ghee|cheese|cheddar|mozzarella|parmesan|feta|ricotta|cottage cheese|cream cheese|mascarpone|halloumi|halloumi cheese|paneer|goat cheese|yogurt|yoghurt|curd|labneh|crème fraîche|egg|eggs"],
  ["Meat", "beef|steak|ground beef|beef mince|sirloin|ribeye|brisket|short ribs|oxtail|oxtails|pork|pork shoulder|bacon|ham|sausage|chorizo|pancetta|prosciutto|chicken|chicken breast|chicken thigh|chicken wings|chicken legs|chicken mince|turkey|duck|lamb|mutton|veal|venison|ribs|pork ribs|baby back ribs"],
  ["Seafood", "fish|salmon|tuna|cod|halibut|tilapia|snapper|red snapper|haddock|mackerel|trout|bass|sole|flounder|catfish|eel|shrimp|prawns|lobster|crab|crabmeat|scallops|mussels|clams|oysters|squid|calamari|octopus|anchovy|anchovies|sardines"],
  ["Spices and Seasonings", "salt|sea salt|kosher salt|pepper|black pepper|white pepper|peppercorn|peppercorns|cumin|cumin seeds|cumin powder|coriander powder|coriander seeds|turmeric|turmeric powder|paprika|smoked paprika|cayenne|cayenne pepper|chili powder|chilli powder|red chilli powder|curry powder|garam masala|cinnamon|cinnamon stick|nutmeg|cloves|allspice|cardamom|star anise|fennel seeds|fenugreek|fenugreek seeds|mustard seeds|nigella seeds|caraway seeds|carom seeds|bay leaf|bay leaves|saffron|saffron powder|asafoetida|msg|garlic powder|onion powder|oregano|dried oregano|dried thyme|dried basil|dried rosemary|mango powder|dry mango powder|kasni powder"],
  ["Oils and Dressings", "oil|olive oil|vegetable oil|canola oil|coconut oil|sesame oil|mustard oil|peanut oil|sunflower oil|neutral oil|avocado oil|vinegar|white vinegar|rice vinegar|balsamic vinegar|apple cider vinegar|red wine vinegar|white wine vinegar|sherry vinegar|cider vinegar|malt vinegar|palm vinegar|lard"],
  ["Sauces and Condiments", "soy sauce|light soy sauce|dark soy sauce|fish sauce|oyster sauce|hoisin sauce|teriyaki sauce|worcestershire sauce|hot sauce|sriracha|tabasco|ketchup|mustard|mayonnaise|tomato paste|tomato sauce|pasta sauce|marinara sauce|salsa|pesto|honey|maple syrup|molasses|mirin|sake|chili sauce|ginger garlic paste|ginger-garlic paste|aji amarillo paste|pepper paste"],
  ["Baking Goods", "flour|all-purpose flour|plain flour|bread flour|cake flour|whole wheat flour|almond flour|sugar|white sugar|brown sugar|dark brown sugar|powdered sugar|icing sugar|caster sugar|jaggery|baking powder|baking soda|yeast|cornstarch|cornflour|cocoa|cocoa powder|chocolate|chocolate chips|vanilla|vanilla extract|puff pastry|gram flour|besan"],
  ["Pasta, Rice and Beans", "pasta|spaghetti|penne|rigatoni|fusilli|linguine|fettuccine|lasagna|macaroni|orzo|noodles|rice|basmati rice|jasmine rice|brown rice|quinoa|couscous|bulgur|barley|lentils|beans|black beans|kidney beans|chickpeas|garbanzo beans|cannellini beans|split peas|cauliflower rice"],
  ["Canned and Jar Goods", "diced tomatoes|crushed tomatoes|whole tomatoes|tomato puree|coconut milk|coconut cream|chicken broth|beef broth|vegetable broth|stock|dashi stock|olives|black olives|capers|artichoke hearts|roasted red peppers|sun-dried tomatoes|creamed corn"],
  ["International Cuisine", "tofu|tempeh|miso|miso paste|seaweed|nori|hijiki|wakame|kombu|edamame|konjac|konnyaku|lotus root|bamboo shoots|water chestnuts|aburaage|curry paste|thai curry paste|kimchi|gochujang|sambal|harissa|tahini|preserved lemon|ghooreh|sumac|za'atar|dukkah"],
  ["Breads", "bread|white bread|whole wheat bread|sourdough|baguette|ciabatta|focaccia|pita|pita bread|pita breads|naan|flatbread|flatbreads|tortilla|tortillas|roti|chapati|sangak|bagel|english muffin|rolls|buns|breadcrumbs|panko|croutons"],
  ["Snacks", "peanuts|almonds|cashews|walnuts|pecans|pistachios|pine nuts|hazelnuts|macadamia nuts|chips|crackers|pretzels|popcorn"],
  ["Beverages", "coffee|tea|juice|orange juice|apple juice|lemonade|water|sparkling water|soda|cola"],
  ["Beer, Wine and Spirits", "beer|wine|red wine|white wine|sherry|dry sherry|port|champagne|vodka|gin|rum|whiskey|bourbon|brandy|cognac|tequila|liqueur"],
]

export const aisleDictionary: ReadonlyArray<readonly [key: string, aisle: string]> = runs.flatMap(([aisle, keys]) =>
  keys.split("|").map((key) => [key, aisle] as const),
);
