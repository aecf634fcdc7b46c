// @vitest-environment jsdom
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let failing = true;

const Screen = () => {
  if (failing) throw new Error("the screen broke");
  return <p>Screen content</p>;
};

const render = (node: ReactNode) => act(() => root.render(node));
const buttons = () => [...container.querySelectorAll("button")].map((button) => button.textContent);

beforeEach(() => {
  failing = true;
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe("ErrorBoundary", () => {
  it("without a level shows the small view: title, description, only Try Again", async () => {
    await render(<ErrorBoundary><Screen /></ErrorBoundary>);
    expect(container.querySelector("[data-level]")?.getAttribute("data-level")).toBe("feature");
    expect(container.textContent).toContain("Something went wrong");
    expect(container.textContent).toContain("An unexpected error occurred. Please try again.");
    expect(container.textContent).not.toContain("the screen broke");
    expect(buttons()).toEqual(["Try Again"]);
    expect(console.error).toHaveBeenCalledWith("ErrorBoundary caught an error:", expect.any(Error), expect.any(String));
  });

  it("a page-level one offers Go Home and Try Again; retrying renders the children anew", async () => {
    await render(<ErrorBoundary level="page"><Screen /></ErrorBoundary>);
    expect(container.querySelector("[data-level]")?.getAttribute("data-level")).toBe("page");
    expect(buttons()).toEqual(["Go Home", "Try Again"]);

    const tryAgain = [...container.querySelectorAll("button")].find((b) => b.textContent === "Try Again")!;
    await act(() => tryAgain.click());
    expect(buttons()).toEqual(["Go Home", "Try Again"]); // still failing: the fallback returns

    failing = false;
    const again = [...container.querySelectorAll("button")].find((b) => b.textContent === "Try Again")!;
    await act(() => again.click());
    expect(container.textContent).toBe("Screen content");
  });

  it("a failure below an inner boundary does not reach the outer one", async () => {
    await render(
      <ErrorBoundary>
        <p>Frame</p>
        <ErrorBoundary level="page"><Screen /></ErrorBoundary>
      </ErrorBoundary>,
    );
    expect(container.textContent).toContain("Frame");
    expect(buttons()).toEqual(["Go Home", "Try Again"]);
  });
});
