import { describe, expect, it } from "vitest";
import { createWriteTypes } from "../store";
import { maxTextLength, maxWriteBytes, textTooLong, tooLongMessage, updateTooLarge, writeBytes } from "./fieldLimits";
import { databaseSchema } from "./schema";

const rowId = "AAAAAAAAAAAAAAAAAAAAAA";
const writeTypes = createWriteTypes(databaseSchema);
const storeTakes = (table: string, record: Record<string, unknown>) => writeTypes("update", table).fromUnknown(record).ok;

/** A text that makes the update of `column` exactly `bytes` long, the last character `last` (one byte or three). */
const textForWrite = (column: string, bytes: number, last = "x") => {
  const lastBytes = new TextEncoder().encode(last).length;
  let text = "x".repeat(bytes);
  // The record's own bytes do not depend on the value's length at this size (a 32-bit length).
  text = text.slice(0, bytes - (writeBytes({ id: rowId, [column]: text }) - bytes) - lastBytes) + last;
  return text;
};

describe("fields at their limit and one over", () => {
  // Columns of at most 1,000 characters; a character outside the basic plane counts twice, as the store counts it.
  it.each([
    ["A title", "recipes", "title"],
    ["An ingredient line", "ingredients", "item"],
    ["A tag", "recipeTags", "tag"],
    ["A category name", "categories", "name"],
    ["A list name", "groceryLists", "name"],
    ["An item", "groceryItems", "item"],
    ["A menu name", "menus", "name"],
    ["A magazine name", "collections", "name"],
  ])("%s: %s.%s", (subject, table, column) => {
    const atLimit = "a".repeat(maxTextLength - 2) + "🍋";
    expect([textTooLong(subject, atLimit), storeTakes(table, { id: rowId, [column]: atLimit })]).toEqual([undefined, true]);
    const over = atLimit + "b";
    expect(textTooLong(subject, over)).toBe(`${subject} can be at most 1,000 characters long; this one has 1,001.`);
    expect(storeTakes(table, { id: rowId, [column]: over })).toBe(false);
  });

  // Columns limited only by the size of one write (655,360 bytes), counted in UTF-8 as the store counts them.
  it.each([
    ["A method", "recipes", "method", "x"],
    ["A description", "recipes", "description", "é"],
    ["A source address", "recipes", "url", "x"],
    ["Servings", "recipes", "servings", "x"],
    ["A prep time", "recipes", "prepTime", "€"],
    ["A cook time", "recipes", "cookTime", "x"],
    ["A total time", "recipes", "totalTime", "x"],
    ["An occasion", "menus", "occasion", "x"],
  ])("%s: %s.%s", (subject, table, column, last) => {
    const atLimit = textForWrite(column, maxWriteBytes, last);
    expect(writeBytes({ id: rowId, [column]: atLimit })).toBe(maxWriteBytes);
    expect([updateTooLarge(subject, rowId, column, atLimit), storeTakes(table, { id: rowId, [column]: atLimit })]).toEqual([undefined, true]);
    const over = atLimit + "y";
    expect(updateTooLarge(subject, rowId, column, over)).toBe(`${subject} can be at most 655,360 bytes long; this one has 655,361.`);
    expect(storeTakes(table, { id: rowId, [column]: over })).toBe(false);
  });

  // Fewer characters than the limit has bytes, yet more bytes: each of these takes three or four.
  it.each([
    ["a euro sign", "€", 3],
    ["a lemon", "🍋", 4],
  ])("a method of %s over and over is measured in bytes", (_, character, bytes) => {
    const over = character.repeat(Math.ceil(maxWriteBytes / bytes));
    expect(over.length).toBeLessThan(maxWriteBytes);
    const size = writeBytes({ id: rowId, method: over });
    expect(updateTooLarge("A method", rowId, "method", over)).toBe(tooLongMessage("A method", maxWriteBytes, size, "bytes"));
    expect(storeTakes("recipes", { id: rowId, method: over })).toBe(false);
  });

  it("everyday texts and an emptied field are not measured as too long", () => {
    expect(updateTooLarge("A method", rowId, "method", "<p>Stir.</p>".repeat(10_000))).toBeUndefined();
    expect(updateTooLarge("A description", rowId, "description", null)).toBeUndefined();
    expect(textTooLong("A title", "")).toBeUndefined();
  });

  it("says the sizes the way the grocery list's add field always has", () => {
    expect(tooLongMessage("An item", 1000, 25_000, "characters")).toBe("An item can be at most 1,000 characters long; this one has 25,000.");
    expect(tooLongMessage("A method", maxWriteBytes, 1_048_600, "bytes")).toBe("A method can be at most 655,360 bytes long; this one has 1,048,600.");
  });
});
