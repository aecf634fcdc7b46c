// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { methodBlocks, methodPlainText } from "./index";

describe("methodBlocks", () => {
  it("reads every block in document order with its kind, depth and marker", () => {
    const blocks = methodBlocks(
      "Intro<h2>Dough</h2><p>Mix <b>well</b>.</p><ol><li>One<ul><li>a</li></ul></li><li>Two</li></ol>End<script>x()</script>",
    );
    expect(blocks.map(({ kind, text, depth, marker }) => [kind, text, depth, marker])).toEqual([
      ["line", "Intro", 0, undefined],
      ["heading", "Dough", 0, undefined],
      ["paragraph", "Mix well.", 0, undefined],
      ["item", "One", 0, "1."],
      ["item", "a", 1, "•"],
      ["item", "Two", 0, "2."],
      ["line", "End", 0, undefined],
    ]);
  });

  it.each([
    ["", ""],
    [null, ""],
    ["<p>Mix.</p><p>Bake.</p>", "Mix.\nBake."],
    ["<ul><li>a</li><li>b<ol><li>c</li></ol></li></ul>", "• a\n• b\n  1. c"],
    ["<p>until soft.</p><p>Stir in the garlic</p>", "until soft.\nStir in the garlic"],
  ])("%j as text is %j", (html, text) => {
    expect(methodPlainText(html)).toBe(text);
  });
});
