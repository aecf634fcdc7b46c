interface Size {
  readonly width: number;
  readonly height: number;
}

/**
 * The square of the camera's picture under the scan box, in the picture's own
 * pixels. The picture covers the view and both are centred, so the box's
 * middle is the picture's; its side grows by what the picture was shrunk by.
 */
export const scanBoxInVideo = (view: Size, video: Size, side: number): { x: number; y: number; side: number } => {
  const shrunk = Math.max(view.width / video.width, view.height / video.height);
  const whole = Math.min(video.width, video.height);
  const inVideo = shrunk > 0 ? Math.max(1, Math.min(Math.round(side / shrunk), whole)) : whole;
  return { x: Math.floor((video.width - inVideo) / 2), y: Math.floor((video.height - inVideo) / 2), side: inVideo };
};
