import { describe, expect, it } from "vitest";
import { dialogExtensions, fileNameOfPath, imageTypeOfName, nextPictureSortOrder, scaledPictureSize, swapPictureOrder } from "./pictureSize";

describe("scaledPictureSize", () => {
  it.each([
    [4000, 3000, 1920, 1440],
    [1000, 3000, 640, 1920],
    [800, 600, 800, 600],
    [1920, 1920, 1920, 1920],
    [3000, 1000, 1920, 640],
  ])("%ix%i is drawn at %ix%i", (width, height, w, h) => {
    expect(scaledPictureSize({ width, height })).toEqual({ width: w, height: h });
  });

  it("takes the second pass's limits", () => {
    expect(scaledPictureSize({ width: 4000, height: 3000 }, 1280, 1280)).toEqual({ width: 1280, height: 960 });
  });
});

describe("picking", () => {
  it.each([
    ["photo.PNG", "image/png"],
    ["a.b.jpeg", "image/jpeg"],
    ["x.heic", "image/heic"],
    ["x.tiff", "image/jpeg"],
    ["image", "image/jpeg"],
  ])("%s is %s", (name, type) => expect(imageTypeOfName(name)).toBe(type));

  it("turns accept entries into dialog extensions", () => {
    expect(dialogExtensions([".paprikarecipes", ".paprikarecipe"])).toEqual(["paprikarecipes", "paprikarecipe"]);
    expect(dialogExtensions(["image/*"])).toEqual([]);
    expect(dialogExtensions(["..x", "*.y", "png"])).toEqual([".x", "png"]);
  });

  it("names a file by its path's last part", () => {
    expect(fileNameOfPath("/home/cook/Photos/soup.jpg")).toBe("soup.jpg");
  });
});

describe("picture order", () => {
  const pictures = [
    { id: "a", sortOrder: null },
    { id: "b", sortOrder: 1 },
    { id: "c", sortOrder: 5 },
  ];

  it.each([
    ["the second moved up takes the first's place (a missing order counts as its position)", 1, -1, [["b", 0], ["a", 1]]],
    ["moving down swaps with the one below", 1, 1, [["b", 5], ["c", 1]]],
    ["the first cannot move up", 0, -1, []],
    ["the last cannot move down", 2, 1, []],
  ] as const)("%s", (_name, index, direction, writes) => {
    expect(swapPictureOrder(pictures, index, direction)).toEqual(writes);
  });

  it("adds after the highest order, at least 1", () => {
    expect(nextPictureSortOrder([])).toBe(1);
    expect(nextPictureSortOrder(pictures)).toBe(6);
  });
});
