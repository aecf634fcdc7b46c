import { describe, expect, it } from "vitest";
import { sortOrderNumber, toMagazineCollection } from "./magazineCollection";

describe("saved magazines", () => {
  it.each([["3", 3], ["12.5", 12], [" 7 a", 7], ["", undefined], [null, undefined], ["a1", undefined]])(
    "the order text %j gives %j", (text, order) => {
      expect(sortOrderNumber(text)).toBe(order);
    });

  it("leaves out what is null and reads the criteria", () => {
    const row = { id: "c1", name: "Soups", description: null, coverImageId: null, isSmart: 1, smartCriteria: '{"tags":["Soup"]}' };
    expect(toMagazineCollection(row)).toEqual({ id: "c1", name: "Soups", isSmart: true, smartCriteria: { tags: ["Soup"] } });
    expect(toMagazineCollection({ ...row, isSmart: 0, smartCriteria: null })).toEqual({ id: "c1", name: "Soups", isSmart: false });
  });
});
