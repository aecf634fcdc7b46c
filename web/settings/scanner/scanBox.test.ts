import { describe, expect, it } from "vitest";
import { scanBoxInVideo } from "./scanBox";

describe("the scan box in the camera's picture", () => {
  it.each([
    ["a landscape camera covering a square view", { width: 398, height: 398 }, { width: 640, height: 480 }, 278, { x: 152, y: 72, side: 335 }],
    ["a wide high-resolution camera", { width: 398, height: 398 }, { width: 1280, height: 720 }, 278, { x: 388, y: 108, side: 503 }],
    ["a portrait camera", { width: 398, height: 398 }, { width: 480, height: 640 }, 278, { x: 72, y: 152, side: 335 }],
    ["a camera of the view's own size", { width: 398, height: 398 }, { width: 398, height: 398 }, 278, { x: 60, y: 60, side: 278 }],
    ["a box wider than the picture's short side", { width: 300, height: 300 }, { width: 640, height: 480 }, 400, { x: 80, y: 0, side: 480 }],
    ["a view not laid out yet", { width: 0, height: 0 }, { width: 640, height: 480 }, 0, { x: 80, y: 0, side: 480 }],
  ])("%s", (_, view, video, side, expected) => {
    expect(scanBoxInVideo(view, video, side)).toEqual(expected);
  });
});
