// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { createDocument, getSchema } from "@tiptap/react";
import { EditorState } from "@tiptap/pm/state";
import { methodExtensions, toolbarStateOf } from "./methodFormat";
import { restingToolbarState } from "./restingToolbar";

// What a new editor made from the HTML shows: its schema, its parser, its caret at the start.
const schema = getSchema(methodExtensions);
const editorShows = (html: string) => toolbarStateOf(EditorState.create({ doc: createDocument(html, schema) }));

describe("restingToolbarState reads the method as the editor will", () => {
  it.each([
    ["an empty method", ""],
    ["blanks only", "  \n "],
    ["a paragraph", "<p>Stir.</p>"],
    ["an empty paragraph", "<p></p>"],
    ["a bold start", "<p><strong>Hot</strong> oven.</p>"],
    ["bold by its old name", "<p><b>Hot</b> oven.</p>"],
    ["bold and italic", "<p><strong><em>Hot</em></strong> oven.</p>"],
    ["italic after a blank", "<p> <em>Gently</em> stir.</p>"],
    ["bold later in the line", "<p>Stir <strong>well</strong>.</p>"],
    ["a bold blank, then text", "<p><strong> </strong>Stir.</p>"],
    ["inline code", "<p><code>200 C</code> oven.</p>"],
    ["bold inline code", "<p><strong><code>200 C</code></strong> oven.</p>"],
    ["a bold line break", "<p><strong><br>Hot</strong></p>"],
    ["a line break first", "<p><br><strong>Hot</strong></p>"],
    ["struck through", "<p><s>Old</s> new.</p>"],
    ["text outside a block", "Just stir."],
    ["bold text outside a block", "<strong>Stir</strong> it."],
    ["heading 1", "<h1>Method</h1><p>Stir.</p>"],
    ["heading 2", "<h2>For the sauce</h2>"],
    ["heading 3 in bold", "<h3><strong>Dough</strong></h3>"],
    ["heading 4", "<h4>Notes</h4>"],
    ["heading 6", "<h6>Notes</h6>"],
    ["a bullet list", "<ul><li><p>Roast.</p></li><li><p>Rest.</p></li></ul><p>Carve.</p>"],
    ["an ordered list", "<ol><li><p>Rinse.</p></li></ol>"],
    ["a list item without a paragraph", "<ul><li>Roast <em>slowly</em>.</li></ul>"],
    ["a list item starting in italic", "<ol><li><em>Slowly</em> roast.</li></ol>"],
    ["an empty list item", "<ul><li></li></ul>"],
    ["an empty list", "<ul></ul>"],
    ["a list item starting with a list", "<ul><li><ol><li><p>Inner.</p></li></ol></li></ul>"],
    ["a list item starting with a heading", "<ol><li><h2>Step</h2></li></ol>"],
    ["a nested list", "<ul><li><p>Outer.</p><ol><li><p>Inner.</p></li></ol></li></ul>"],
    ["a quotation", "<blockquote><p><em>Said</em> she.</p></blockquote>"],
    ["a list in a quotation", "<blockquote><ol><li><p>One.</p></li></ol></blockquote>"],
    ["a code block", "<pre><code>200 C</code></pre><p>Bake.</p>"],
    ["a rule first", "<hr><p>Bake.</p>"],
    ["a rule in a quotation", "<blockquote><hr><p>Bake.</p></blockquote>"],
    ["blank text between blocks", "\n  <ul>\n <li>\n  <p><strong>Roast</strong></p>\n </li>\n</ul>"],
  ])("%s", (_, html) => {
    expect(restingToolbarState(html)).toEqual(editorShows(html));
  });
});
