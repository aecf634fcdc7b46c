// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { elementsBehind } from "./inertBehind";

const page = (html: string) => {
  document.body.innerHTML = html;
  return (id: string) => document.getElementById(id)!;
};

describe("elementsBehind", () => {
  it("takes the siblings of the view and of each ancestor up to the body, but not the toaster or scripts", () => {
    const byId = page(`
      <div id="root"><header id="bar"></header><main id="main"></main></div>
      <div id="sheet"><div id="editor"></div><div id="actions"><button id="cook"></button><div id="view"></div></div></div>
      <section id="toasts" aria-label="Notifications alt+T"></section>
      <div id="live" aria-live="polite"></div>
      <script></script>`);
    expect(elementsBehind(byId("view")).map((element) => element.id)).toEqual(["cook", "editor", "root"]);
  });

  it("takes nothing for the only element of the body", () => {
    const byId = page(`<div id="view"></div>`);
    expect(elementsBehind(byId("view"))).toEqual([]);
  });
});
