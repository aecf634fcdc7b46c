// Words a cook's library is written in, for the generated search libraries:
// ingredients (with the words of bench/ingredient-lines.txt), dishes,
// cuisines, cooking verbs in their forms, tools, and the descriptive and
// joining words of method text. Plural and verb forms are added where the
// library is made, so the vocabulary runs to a few thousand distinct words.

const list = (text: string): string[] => text.split(/\s+/).filter((word) => word !== "");

export const ingredients = list(`
  flour sugar butter egg vanilla extract baking powder soda salt buttermilk milk cream onion garlic tomato
  bean chickpea beef chicken breast thigh drumstick wing pork shoulder belly loin chop rib sausage bacon ham
  prosciutto pancetta chorizo salami lamb mutton veal venison duck goose turkey quail rabbit liver kidney
  oxtail brisket steak mince meatball anchovy sardine mackerel herring salmon trout tuna cod haddock halibut
  hake pollock tilapia snapper bass swordfish monkfish prawn shrimp crab lobster scallop mussel clam oyster
  squid octopus caviar roe carrot celery celeriac parsnip turnip swede beetroot radish potato yam cassava
  taro leek shallot scallion chive spinach kale chard cabbage lettuce rocket arugula watercress endive
  chicory radicchio fennel artichoke asparagus broccoli broccolini cauliflower sprout pea edamame lentil
  zucchini courgette aubergine eggplant pepper capsicum chili chilli jalapeno habanero poblano chipotle
  cucumber gherkin pumpkin squash marrow corn maize okra mushroom portobello chanterelle porcini shiitake
  truffle olive caper avocado lime lemon orange grapefruit tangerine clementine mandarin apple pear quince
  plum apricot peach nectarine cherry grape raisin sultana currant date fig prune banana mango papaya
  pineapple kiwi passionfruit pomegranate guava lychee melon watermelon cantaloupe strawberry raspberry
  blackberry blueberry cranberry gooseberry elderberry rhubarb coconut almond walnut pecan hazelnut cashew
  pistachio peanut macadamia chestnut pine sesame sunflower pumpkin flax chia poppy quinoa rice barley oat
  oatmeal millet buckwheat spelt rye semolina polenta couscous bulgur farro pasta spaghetti linguine
  fettuccine tagliatelle penne rigatoni fusilli macaroni orzo lasagne ravioli tortellini gnocchi noodle
  ramen udon soba vermicelli tortilla pita naan bread baguette brioche ciabatta focaccia sourdough bagel
  muffin crumpet cracker breadcrumb panko cornmeal cornstarch cornflour arrowroot tapioca gelatin agar
  yeast honey maple syrup molasses treacle jam marmalade jelly chocolate cocoa coffee espresso tea matcha
  caramel toffee marzipan meringue custard yogurt yoghurt kefir cheese cheddar mozzarella parmesan pecorino
  ricotta mascarpone feta halloumi gouda gruyere emmental brie camembert stilton gorgonzola roquefort
  paneer tofu tempeh seitan miso tahini hummus mayonnaise mustard ketchup vinegar balsamic wine sherry port
  brandy cognac rum whisky bourbon vodka gin beer cider stock broth bouillon consomme dashi kombu nori
  wakame bonito soy tamari mirin sake fish sauce oyster hoisin sriracha harissa pesto salsa chutney relish
  pickle kimchi sauerkraut oil lard ghee margarine shortening suet dripping basil oregano thyme rosemary
  sage parsley coriander cilantro dill mint tarragon chervil bay marjoram lovage sorrel lemongrass galangal
  ginger turmeric cumin caraway cardamom cinnamon clove nutmeg mace allspice anise star paprika cayenne
  saffron sumac zaatar fenugreek asafoetida peppercorn juniper vanilla lavender rosewater orangeblossom
  horseradish wasabi garam masala curry five spice jerk ras hanout berbere dukkah furikake gochujang
  gochugaru doenjang sambal tamarind jaggery panch phoron nigella ajwain amchur pepita
`);

export const dishes = list(`
  soup stew curry salad sandwich burger pizza pie tart quiche frittata omelette pancake waffle crepe
  fritter dumpling bun roll loaf cake cupcake cookie biscuit brownie blondie scone shortbread flapjack
  crumble cobbler pudding mousse souffle trifle pavlova cheesecake tiramisu gelato sorbet granita parfait
  risotto paella pilaf biryani jambalaya gumbo chowder bisque gazpacho minestrone ribollita borscht
  goulash ragout ragu bolognese carbonara lasagna casserole gratin bake roast kebab skewer satay taco
  burrito enchilada quesadilla fajita tamale nachos chili ceviche sushi sashimi tempura teriyaki katsu
  donburi pho laksa rendang korma vindaloo tikka masala dal dhal samosa pakora bhaji chapati paratha
  dosa idli falafel shawarma tagine shakshuka mezze moussaka souvlaki spanakopita baklava halva strudel
  schnitzel pretzel goulash pierogi blini croquette terrine pate confit rillettes cassoulet bouillabaisse
  ratatouille tartiflette fondue raclette crouton canape bruschetta crostini antipasto arancini calzone
  stromboli focaccia panzanella caponata polpette osso buco saltimbocca piccata marsala cacciatore
  scampi hash stir fry bowl wrap slaw coleslaw dip spread dressing vinaigrette marinade glaze rub brine
  gravy roux bechamel veloute hollandaise bearnaise aioli remoulade tzatziki raita guacamole compote
  coulis puree mash fries chips wedges rosti latke hotpot pasty pudding flan brulee clafoutis galette
  tarte tatin financier madeleine macaron eclair profiterole doughnut churro beignet cannoli panettone
  stollen gingerbread fudge truffle brittle praline smoothie milkshake lemonade punch cocktail
`);

export const cuisines = list(`
  italian french spanish portuguese greek turkish lebanese persian moroccan tunisian ethiopian nigerian
  indian pakistani bangladeshi nepali sri lankan thai vietnamese malaysian indonesian filipino chinese
  cantonese sichuan japanese korean mexican peruvian brazilian argentinian cuban jamaican cajun creole
  southern texan californian british english scottish welsh irish german austrian hungarian polish
  russian ukrainian swedish danish norwegian finnish icelandic dutch belgian swiss georgian armenian
  sicilian tuscan provencal basque catalan andalusian bavarian alsatian normandy breton hawaiian
  grandma's nana's mum's weeknight sunday holiday christmas easter summer autumn winter spring harvest
  picnic brunch breakfast lunch dinner supper midnight party festive rustic classic traditional homemade
`);

/** Verbs with their past and -ing forms, as methods use them. */
export const verbs = list(`
  add added adding bake baked baking baste basted basting beat beaten beating blanch blanched blanching
  blend blended blending blitz blitzed blitzing boil boiled boiling braise braised braising bring brought
  bringing brown browned browning brush brushed brushing char charred charring chill chilled chilling
  chop chopped chopping coat coated coating combine combined combining cook cooked cooking cool cooled
  cooling core cored coring cover covered covering cream creamed creaming crimp crimped crimping crush
  crushed crushing cube cubed cubing cut cutting debone deboned deboning deglaze deglazed deglazing dice
  diced dicing dissolve dissolved dissolving divide divided dividing drain drained draining drizzle
  drizzled drizzling dust dusted dusting flake flaked flaking flatten flattened flattening flip flipped
  flipping fold folded folding fry fried frying garnish garnished garnishing grate grated grating grease
  greased greasing grill grilled grilling grind ground grinding halve halved halving heat heated heating
  infuse infused infusing julienne julienned knead kneaded kneading ladle ladled ladling layer layered
  layering line lined lining marinate marinated marinating mash mashed mashing measure measured measuring
  melt melted melting mince minced mincing mix mixed mixing pan-fry pan-fried peel peeled peeling pickle
  pickled pickling pinch pinched pipe piped piping pit pitted pitting poach poached poaching pound pounded
  pounding pour poured pouring preheat preheated preheating press pressed pressing prick pricked proof
  proofed proofing pulse pulsed pulsing puree pureed pureeing reduce reduced reducing refrigerate
  refrigerated reheat reheated remove removed removing rest rested resting rinse rinsed rinsing roast
  roasted roasting roll rolled rolling rub rubbed rubbing saute sauteed sauteing scald scalded scatter
  scattered score scored scoring scrape scraped scraping sear seared searing season seasoned seasoning
  separate separated separating serve served serving shake shaken shaking shape shaped shaping shell
  shelled shred shredded shredding sieve sieved sift sifted sifting simmer simmered simmering skewer
  skewered skim skimmed skimming slice sliced slicing smash smashed smoke smoked smoking soak soaked
  soaking spoon spooned spooning spread spreading sprinkle sprinkled sprinkling squeeze squeezed
  squeezing steam steamed steaming steep steeped steeping stir stirred stirring strain strained straining
  stuff stuffed stuffing sweat sweated sweating taste tasted tasting temper tempered tempering thicken
  thickened thickening thread threaded toast toasted toasting toss tossed tossing transfer transferred
  trim trimmed trimming turn turned turning whip whipped whipping whisk whisked whisking wrap wrapped
  wrapping zest zested zesting set setting leave leaving let place placed placing put arrange arranged
  check checked keep kept store stored freeze frozen freezing thaw thawed thawing top topped topping
  finish finished finishing adjust adjusted cool return returned lower lowered raise raised reserve
  reserved discard discarded wipe wiped pat patted dry dried drying soften softened softening loosen
  loosened loosening caramelise caramelised caramelising emulsify emulsified reheat watch wait
`);

export const tools = list(`
  pan saucepan frying skillet wok pot casserole dutch oven tray sheet tin dish ramekin bowl jug
  colander sieve strainer whisk spatula ladle tongs knife board grater zester peeler mandoline blender
  processor mixer stand hand mortar pestle rolling pin baking parchment paper foil film lid rack grill
  griddle barbecue broiler steamer pressure cooker slow microwave toaster thermometer timer scales spoon
  fork cup jar bottle tin piping bag nozzle cutter mould mold muffin loaf springform bundt cake cooling
  wire skewer brush kettle stove hob burner flame heat fridge freezer counter worktop plate platter
`);

export const describing = list(`
  fresh dried frozen canned tinned smoked cured raw ripe unripe firm soft tender crisp crispy crunchy
  creamy smooth silky velvety thick thin light dark golden brown caramelised charred sticky glossy fluffy
  airy dense moist juicy succulent flaky chewy gooey rich sweet savoury savory salty sour bitter tangy
  zesty spicy hot mild fiery smoky earthy nutty buttery herby peppery garlicky lemony fragrant aromatic
  delicate hearty rustic elegant simple quick easy healthy wholesome vegan vegetarian gluten dairy free
  low carb keto paleo seasonal organic local wild whole half quarter large small medium big little extra
  heaping level rounded generous scant fine finely coarse coarsely roughly thinly thickly evenly lightly
  gently briskly vigorously slowly quickly carefully completely partly until just barely almost nearly
  well thoroughly occasionally constantly frequently immediately gradually then next meanwhile before
  after while during overnight ahead together apart aside over under into onto through around across
  bubbling fragrance sizzling translucent opaque wilted softened doubled risen springy set cooked done
  perfect tender tough leftover remaining excess warm cold room temperature boiling lukewarm chilled iced
  minutes hours seconds overnight degrees fahrenheit celsius gas mark inch centimetre centimeter
  millimetre batch portion serving servings piece pieces strip strips ring rings wedge wedges round
  rounds slice slices chunk chunks cube cubes sprig sprigs leaf leaves bunch handful pinch dash splash
  drizzle knob dollop clove cloves head heads stalk stalks floret florets fillet fillets rasher rashers
`);

export const joining = list(`
  the a an and or but with without of in on at to from for by about into over under until unless
  if when once as so that this these those it its they them their your you each every both either
  some any more most less all other another same such than too very also only even still yet again
  is are be been being was were will would should can could may might must do does not no nor
`);

/** What method text talks about besides ingredients and tools. */
export const kitchenNouns = list(`
  mixture batter dough crust filling topping base layer icing frosting glaze crumb crumbs pastry shell
  case lattice edge edges centre center middle surface bottom top side sides rim corner shelf rack heat
  flame temperature liquid juice juices fat drippings sauce syrup paste puree foam froth peaks bubbles
  skin bone bones seeds pith rind zest core stem stems stalk tips ends husk pod pods kernel kernels
  grain grains flesh fillet flesh cavity joint portion portions serving platter garnish accompaniment
  leftovers texture colour color flavour flavor aroma taste seasoning balance acidity sweetness salt
  level volume weight amount quantity ratio recipe method step steps stage time timing minute hour
  day night morning evening weekend occasion guests family children crowd table board spread feast
  meal course starter main side dessert snack drink nibble treat bite mouthful spoonful forkful slice
  wedge square bar ball patty round log sausage parcel pocket pouch roll rolls twist knot plait braid
`);

/** Places and kinds that name dishes: "Kashmiri", "Niçoise", "Granny Smith". */
export const varieties = list(`
  kashmiri bombay madras goan keralan hyderabadi punjabi bengali hainanese penang singapore szechuan
  hunan shanghai peking cantonese okinawan hokkaido osaka kyoto seoul busan oaxacan yucatan poblano
  veracruz baja sonoran tex-mex marrakesh fez tangier cairo beirut damascus aleppo istanbul izmir
  athens cretan cypriot napoli neapolitan roman bolognese genovese milanese florentine venetian
  piedmontese ligurian calabrian pugliese sardinian parisian lyonnaise niçoise provençale bordelaise
  normande bourguignonne dijon champagne valencian galician castilian madrileño lisbon algarve porto
  bavarian swabian viennese tyrolean budapest krakow kyiv georgian tbilisi baku tehran shiraz kabul
  lahore dhaka colombo kathmandu bangkok chiang mai hanoi saigon hue manila jakarta bali java sumatra
  kerala lima cusco buenos aires bahia havana kingston trinidad barbados louisiana carolina memphis
  kansas chicago manhattan boston philly nashville sonoma napa cornish devon yorkshire lancashire
  cumberland highland orkney shetland galway cork dublin cardiff belfast hebridean nordic baltic
  granny smith braeburn bramley cox pink lady honeycrisp fuji gala russet maris piper king edward
  charlotte jersey royal desiree yukon gold roma plum cherry heirloom beefsteak san marzano vine
  basmati jasmine arborio carnaroli bomba sushi wild brown black red white green yellow purple golden
  blood navel seville meyer key persian kaffir thai holy sweet bird's eye scotch bonnet ancho guajillo
  pasilla aleppo urfa espelette piment kampot sarawak tellicherry maldon fleur de sel himalayan
  wagyu angus hereford iberico serrano parma bayonne black forest kalamata nocellara castelvetrano
  picual arbequina manchego comte beaufort reblochon taleggio fontina asiago provolone burrata scamorza
`);
