import { Check, ChevronLeft, ChevronRight, ListChecks, UtensilsCrossed, X } from "lucide-react";
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { asRecipeId, useRecipe, useViewportClass, type RecipeDetail } from "../data";
import { Badge, Button, Dialog, DialogSurface, DialogTitle, Sheet, SheetContent, SheetHeader, SheetTitle, useInertBehind } from "../ui";
import { IngredientPanel } from "./components/IngredientPanel";
import { StepDots, stepPageId, stepTabId } from "./components/StepDots";
import { StepText } from "./components/StepText";
import { TimerBar } from "./components/TimerBar";
import { placeStrip, useStepSwipe } from "./components/useStepSwipe";
import { useEdgeSwipe } from "./components/useEdgeSwipe";
import { cookModelOf, initialServings, openingStep } from "./cookModel";
import { loadCookingStep, loadInlineUnitsSetting, saveCookingState } from "../preferences";
import { useCookingTimers } from "./hooks/useCookingTimers";
import { useScreenWakeLock } from "./hooks/useScreenWakeLock";
import { servingsRatio } from "./servings";

interface CookModeProps {
  readonly recipeId: string;
  /** Clears the saved step and stops showing cook mode. */
  readonly onClose: () => void;
}

/** Cook mode over the whole window; it only reads the recipe. */
export const CookMode = ({ recipeId, onClose }: CookModeProps) => {
  const recipe = useRecipe(asRecipeId(recipeId));
  useEffect(() => {
    if (!recipe) onClose();
  }, [recipe, onClose]);
  return recipe ? <CookModeView recipe={recipe} onClose={onClose} /> : null;
};

export const CookModeView = ({ recipe, onClose }: { readonly recipe: RecipeDetail; readonly onClose: () => void }) => {
  const model = useMemo(() => cookModelOf(recipe), [recipe]);
  const stepCount = model.steps.length;
  const [step, setStep] = useState(() => openingStep(loadCookingStep(recipe.id), stepCount));
  const [ticked, setTicked] = useState<ReadonlySet<string>>(() => new Set());
  const [panelOpen, setPanelOpen] = useState(false);
  const [servings, setServings] = useState(() => initialServings(model.baseServings));
  const [inlineUnits] = useState(loadInlineUnitsSetting);
  const { timers, startTimer, pauseTimer, dismissTimer, resetTimer } = useCookingTimers();
  const phone = useViewportClass() === "mobile";
  const idBase = useId();
  const paged = stepCount > 1;
  useScreenWakeLock();

  const current = Math.min(step, Math.max(0, stepCount - 1));
  const ratio = servingsRatio(model.baseServings, servings);
  const isLast = current >= stepCount - 1;

  useEffect(() => saveCookingState(recipe.id, current), [recipe.id, current]);

  const panel = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLDivElement>(null);
  const strip = useRef<HTMLDivElement>(null);
  const dots = useRef<HTMLDivElement>(null);
  const goTo = useCallback((next: number) => setStep(Math.max(0, Math.min(next, stepCount - 1))), [stepCount]);
  const stepSwipe = useStepSwipe(current, stepCount, area, strip, dots, goTo);
  const edgeSwipe = useEdgeSwipe(panel, onClose);
  // The sheet and the screen under cook mode are out of reach of keys and screen readers.
  useInertBehind(panel);

  // The strip is placed here only, never by drawing, so a swipe's placement is not undone;
  // the first placement (a restored step) does not slide.
  const placed = useRef(false);
  useLayoutEffect(() => {
    placeStrip(strip.current, current, 0, placed.current ? 350 : 0);
    placed.current = true;
  }, [current, stepCount]);

  const toggle = useCallback((id: string) => setTicked((set) => {
    const next = new Set(set);
    if (!next.delete(id)) next.add(id);
    return next;
  }), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "ArrowRight" || event.key === " ") {
        event.preventDefault();
        goTo(current + 1);
      } else if (event.key === "ArrowLeft") {
        event.preventDefault();
        goTo(current - 1);
      } else if (event.key === "Escape") {
        // Heard before the sheet underneath, which would close as well.
        event.stopPropagation();
        onClose();
      }
      else if (event.key === "i" || event.key === "I") setPanelOpen((open) => !open);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [current, goTo, onClose]);

  const ingredientPanel = (
    <IngredientPanel checklist={model.checklist} ticked={ticked} onToggle={toggle} baseServings={model.baseServings}
      servings={servings} onServingsChange={setServings} />
  );

  return (
    // The window's keys above answer Escape; a click on a toast over cook mode leaves it open.
    <Dialog open>
      <DialogSurface ref={panel} aria-describedby={undefined} data-slot="cook-mode"
        onInteractOutside={(event) => event.preventDefault()}
        className="fixed inset-0 z-50 flex flex-col bg-background pt-[var(--safe-top)] outline-none" {...edgeSwipe}>
        <DialogTitle className="sr-only">{`Cooking ${recipe.title}`}</DialogTitle>
        <header className="flex items-center gap-3 border-b px-4 py-3">
          <Button variant="ghost" size="icon" aria-label="Exit cooking mode" onClick={onClose}><X /></Button>
          <h1 className="min-w-0 flex-1 truncate text-xl">{recipe.title}</h1>
          <Button variant={panelOpen ? "default" : "outline"} size="sm" aria-pressed={panelOpen} onClick={() => setPanelOpen(!panelOpen)}>
            <ListChecks />
            <span className="max-sm:sr-only">Ingredients</span>
          </Button>
        </header>
        <TimerBar timers={timers} onPause={pauseTimer} onReset={resetTimer} onDismiss={dismissTimer} />
        <div className="flex min-h-0 flex-1">
          {!phone && panelOpen && (
            <aside className="w-72 shrink-0 overflow-y-auto border-r p-4">
              <h2 className="mb-2 text-lg">Ingredients</h2>
              {ingredientPanel}
            </aside>
          )}
          {stepCount === 0 ? (
            <div className="flex flex-1 flex-col items-center justify-center gap-2 text-center">
              <UtensilsCrossed className="size-10 text-muted-foreground" />
              <p className="font-medium">No steps found</p>
              <p className="text-sm text-muted-foreground">This recipe doesn't have directions yet</p>
            </div>
          ) : (
            <div ref={area} className="relative min-w-0 flex-1 overflow-hidden" data-slot="step-area" {...stepSwipe}>
              <div ref={strip} className="flex h-full">
                {model.steps.map((methodStep) => (
                  // Only the shown step's chips take the focus; the others are off screen.
                  <section key={methodStep.index} aria-hidden={methodStep.index !== current} inert={methodStep.index !== current} data-slot="step-page"
                    {...(paged && { role: "tabpanel", id: stepPageId(idBase, methodStep.index), "aria-labelledby": stepTabId(idBase, methodStep.index) })}
                    className="h-full w-full shrink-0 overflow-y-auto px-6 py-8">
                    <div className="mx-auto flex max-w-3xl flex-col items-center gap-6 text-center">
                      <Badge variant="secondary">Step {methodStep.index + 1} of {stepCount}</Badge>
                      <StepText step={methodStep} mentions={model.mentions[methodStep.index] ?? []} inlineUnits={inlineUnits}
                        ratio={ratio} onStartTimer={startTimer} onToggleIngredient={toggle} />
                    </div>
                  </section>
                ))}
              </div>
            </div>
          )}
        </div>
        <StepDots ref={dots} count={stepCount} current={current} onGo={goTo} idBase={idBase} />
        <footer className="flex items-center justify-between gap-3 border-t px-4 py-3 safe-area-bottom">
          <Button variant="outline" disabled={current === 0} onClick={() => goTo(current - 1)}><ChevronLeft />Previous</Button>
          <span className="hidden text-sm text-muted-foreground lg:inline">Use arrow keys to navigate</span>
          {isLast
            ? <Button onClick={onClose}><Check />Done</Button>
            : <Button onClick={() => goTo(current + 1)}>Next<ChevronRight /></Button>}
        </footer>
        {phone && (
          <Sheet open={panelOpen} onOpenChange={setPanelOpen}>
            <SheetContent side="bottom" className="h-[70vh]">
              <SheetHeader><SheetTitle>Ingredients</SheetTitle></SheetHeader>
              <div className="overflow-y-auto px-4 pb-4">{ingredientPanel}</div>
            </SheetContent>
          </Sheet>
        )}
      </DialogSurface>
    </Dialog>
  );
};
