// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Sidebar, SidebarProvider } from "../index";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() =>
    root.render(
      <SidebarProvider>
        <Sidebar>menu</Sidebar>
      </SidebarProvider>,
    ),
  );
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const sidebarState = () => host.querySelector('[data-slot="sidebar"]')?.getAttribute("data-state");

function press(init: KeyboardEventInit, target: EventTarget = window): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

describe("sidebar shortcut", () => {
  it("starts open and toggles on Ctrl+B and Cmd+B", () => {
    expect(sidebarState()).toBe("expanded");
    expect(press({ key: "b", ctrlKey: true }).defaultPrevented).toBe(true);
    expect(sidebarState()).toBe("collapsed");
    expect(host.querySelector('[data-slot="sidebar"]')?.getAttribute("data-collapsible")).toBe("offcanvas");
    press({ key: "b", metaKey: true });
    expect(sidebarState()).toBe("expanded");
  });

  it.each([
    ["plain b", { key: "b" }],
    ["Ctrl+Alt+B", { key: "b", ctrlKey: true, altKey: true }],
    ["Ctrl+N", { key: "n", ctrlKey: true }],
  ])("ignores %s", (_name, init) => {
    press(init);
    expect(sidebarState()).toBe("expanded");
  });

  it("leaves Ctrl+B to an editor that already used it", () => {
    const editor = document.createElement("div");
    editor.addEventListener("keydown", (event) => event.preventDefault());
    host.append(editor);
    press({ key: "b", ctrlKey: true }, editor);
    expect(sidebarState()).toBe("expanded");
  });

  it("leaves Ctrl+B to the page while no sidebar is shown (the tab-bar frame)", () => {
    act(() => root.render(<SidebarProvider>content</SidebarProvider>));
    expect(press({ key: "b", ctrlKey: true }).defaultPrevented).toBe(false);
    act(() =>
      root.render(
        <SidebarProvider>
          <Sidebar>menu</Sidebar>
        </SidebarProvider>,
      ),
    );
    expect(sidebarState()).toBe("expanded");
  });
});
