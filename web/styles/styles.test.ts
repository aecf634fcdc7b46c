import { readFileSync } from "node:fs";
import { join } from "node:path";
import { compile } from "@tailwindcss/node";
import { beforeAll, describe, expect, it } from "vitest";

const stylesDir = import.meta.dirname;

// The style sheet as the page gets it, with the utilities the screens rely on.
let css = "";
beforeAll(async () => {
  const compiler = await compile(readFileSync(join(stylesDir, "globals.css"), "utf8"), {
    base: stylesDir,
    onDependency: () => {},
  });
  css = compiler.build([
    "bg-background",
    "text-muted-foreground",
    "bg-meal-dinner-bg",
    "text-meal-breakfast",
    "bg-sidebar",
    "border-sidebar-border",
    "text-success",
    "rounded-sm",
    "rounded-xl",
    "font-sans",
    "font-serif",
    "font-heading",
    "animate-fade-in",
    "animate-slide-up",
    "animate-grid-item",
    "safe-area-bottom",
    "scrollbar-hide",
    "touch:opacity-100",
  ]);
});

const ruleOf = (selector: string) => {
  const start = css.indexOf(`${selector} {`);
  return start < 0 ? "" : css.slice(start, css.indexOf("}", start));
};

// WCAG's contrast ratio of two #rrggbb (or #rgb) colours.
const contrast = (a: string, b: string) => {
  const luminance = (hex: string) => {
    const full = hex.length === 4 ? `#${[...hex.slice(1)].map((c) => c + c).join("")}` : hex;
    const [r, g, b] = [1, 3, 5].map((at) => {
      const c = parseInt(full.slice(at, at + 2), 16) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
};
const token = (name: string) => ruleOf(":root").match(new RegExp(`${name}: (#[0-9a-f]+);`))?.[1] ?? "";

describe("style sheet", () => {
  it.each([
    ["--radius", "0.625rem"],
    ["--background", "#faf7f2"],
    ["--foreground", "#3d3129"],
    ["--card", "#fff"],
    ["--popover", "#fff"],
    ["--primary", "#a05436"],
    ["--primary-foreground", "#faf7f2"],
    ["--secondary", "#e8dfd4"],
    ["--muted", "#f0ebe3"],
    ["--muted-foreground", "#6b5d51"],
    ["--accent", "#8b7355"],
    ["--destructive", "#b54d4d"],
    ["--border", "#e2d9cc"],
    ["--input", "#e2d9cc"],
    ["--ring", "#a05436"],
    ["--meal-breakfast", "#b88b4a"],
    ["--meal-lunch-bg", "#e5f0dc"],
    ["--meal-dinner-bg", "#f5e3da"],
    ["--meal-snack", "#8b5d5d"],
    ["--chart-3", "#6b8e4e"],
    ["--chart-5", "#8b5d5d"],
    ["--sidebar", "#f5f0e8"],
    ["--sidebar-accent", "#e8dfd4"],
    ["--sidebar-ring", "#a05436"],
    ["--titlebar-height", "0px"],
  ])("defines %s as %s on the root", (token, value) => {
    expect(ruleOf(":root")).toContain(`${token}: ${value};`);
  });

  it.each([
    ["--primary-foreground", "--primary"],
    ["--primary-foreground", "--primary-hover"],
    ["--destructive-foreground", "--destructive"],
    ["--destructive-foreground", "--destructive-hover"],
    ["--primary", "--background"],
    ["--primary", "--card"],
    ["--primary", "--sidebar"],
    ["--primary", "--muted"],
    ["--sidebar-primary-foreground", "--sidebar-primary"],
    ["--muted-foreground", "--muted"],
    ["--muted-foreground", "--secondary"],
    ["--foreground", "--secondary"],
    ["--chart-4", "--background"],
    ["--chart-4", "--card"],
  ])("%s on %s reads at 4.5:1 or better, as normal text needs", (text, ground) => {
    expect(contrast(token(text), token(ground))).toBeGreaterThanOrEqual(4.5);
  });

  it.each([
    [".bg-meal-dinner-bg", "background-color: var(--meal-dinner-bg)"],
    [".text-muted-foreground", "color: var(--muted-foreground)"],
    [".bg-sidebar", "background-color: var(--sidebar)"],
    [".text-success", "color: var(--chart-3)"],
    [".rounded-sm", "border-radius: calc(var(--radius) - 4px)"],
    [".rounded-xl", "border-radius: calc(var(--radius) + 4px)"],
    [".font-sans", '"DM Sans", system-ui, sans-serif'],
    [".font-heading", '"Fraunces", Georgia, serif'],
    [".animate-grid-item", "animation: var(--animate-grid-item)"],
    [".safe-area-bottom", "env(safe-area-inset-bottom"],
  ])("%s uses the tokens", (selector, declaration) => {
    expect(ruleOf(selector)).toContain(declaration);
  });

  it("starts a grid item from its first frame", () => {
    expect(css).toContain("--animate-grid-item: grid-item 0.3s ease-out both;");
  });

  it("keeps the framework's serif stack for the serif utility, system serif first", () => {
    expect(css).toMatch(/--font-serif: ui-serif/);
  });

  it("bundles both families, roman and italic, under their plain names", () => {
    for (const family of ["Fraunces", "DM Sans"]) {
      for (const style of ["normal", "italic"]) {
        expect(css).toMatch(
          new RegExp(`font-family: "${family}";\\s*font-style: ${style};[^}]*src: url\\("@fontsource-variable/`),
        );
      }
    }
    expect(css).not.toMatch(/url\(["']?https?:/);
  });

  it("reserves the title bar only inside the desktop shell", () => {
    expect(ruleOf("body.desktop-shell")).toContain("--titlebar-height: 38px");
    expect(ruleOf("body.desktop-shell")).toContain("--safe-top: var(--titlebar-height)");
    expect(ruleOf(".desktop-drag-region")).toContain("z-index: 9999");
  });

  it("reveals hover-only controls on touch screens", () => {
    expect(css).toMatch(/@media \(pointer: coarse\) \{\s*\.touch\\:opacity-100 \{\s*opacity: 100%/);
  });
});
