/**
 * The camera behind the scanner's view. Its picture fills the view; the scan
 * box in the middle is read at the camera's own resolution, never scaled to
 * the view first: the sync code is a dense one, and reading a steady code
 * from a resized picture failed outright at some distances.
 */
import { qrReaderReady, readQrCode } from "./qrReader";
import { scanBoxInVideo } from "./scanBox";

export interface CameraScanner {
  readonly isScanning: boolean;
  stop(): Promise<void>;
}

interface CameraScannerOptions {
  readonly facingMode: "environment" | "user";
  readonly fps: number;
  /** The side of the square scan box for a view of this size, in view pixels. */
  readonly scanBox: (width: number, height: number) => number;
  readonly onDecoded: (text: string) => void;
  /** Each frame looked at that held no code. */
  readonly onFrame: () => void;
  readonly signal: AbortSignal;
}

/** A camera failure as a message that names its kind ("NotAllowedError: ..."), as the dialog reads it. */
const cameraFailure = (failure: unknown): Error =>
  failure instanceof Error || failure instanceof DOMException
    ? new Error(`${failure.name}: ${failure.message}`)
    : new Error(String(failure));

const cameraStream = async (facingMode: CameraScannerOptions["facingMode"]): Promise<MediaStream> => {
  if (!navigator.mediaDevices?.getUserMedia) throw new Error("Camera streaming not supported by the browser.");
  try {
    return await navigator.mediaDevices.getUserMedia({ audio: false, video: { facingMode } });
  } catch (failure) {
    throw cameraFailure(failure);
  }
};

const stopStream = (stream: MediaStream) => {
  for (const track of stream.getTracks()) track.stop();
};

/**
 * Starts the camera in `element` and reads codes from it until the first one,
 * or until stopped. Resolves once the camera's stream is granted; rejects with
 * the camera's or the reader's failure.
 */
export const startCameraScanner = async (element: HTMLElement, options: CameraScannerOptions): Promise<CameraScanner> => {
  const [reader, camera] = await Promise.allSettled([qrReaderReady(), cameraStream(options.facingMode)]);
  if (camera.status === "fulfilled" && (reader.status === "rejected" || options.signal.aborted)) stopStream(camera.value);
  if (camera.status === "rejected") throw camera.reason;
  if (reader.status === "rejected") throw new Error(`The code reader could not be loaded: ${String(reader.reason)}`);
  const stream = camera.value;
  if (options.signal.aborted) throw new DOMException("The scanner was closed.", "AbortError");

  const video = Object.assign(document.createElement("video"), { muted: true, playsInline: true, autoplay: true });
  video.className = "size-full object-cover";
  const box = document.createElement("div");
  box.className =
    "pointer-events-none absolute left-1/2 top-1/2 -translate-x-1/2 -translate-y-1/2 rounded-md border-2 border-white shadow-[0_0_0_100vmax_rgb(0_0_0/0.45)]";
  element.append(video, box);
  video.srcObject = stream;
  // A camera whose picture never comes leaves play() waiting; the dialog says so in time.
  void video.play().catch(() => {});

  const canvas = document.createElement("canvas");
  const context = canvas.getContext("2d", { willReadFrequently: true })!;
  let scanning = true;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const stop = async () => {
    if (!scanning) return;
    scanning = false;
    clearTimeout(timer);
    stopStream(stream);
    video.srcObject = null;
    video.remove();
    box.remove();
  };

  const look = async () => {
    if (!scanning) return;
    const started = performance.now();
    const side = options.scanBox(element.clientWidth, element.clientHeight);
    box.style.width = box.style.height = `${side}px`;
    if (video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA && video.videoWidth > 0) {
      const region = scanBoxInVideo(
        { width: element.clientWidth, height: element.clientHeight },
        { width: video.videoWidth, height: video.videoHeight },
        side,
      );
      if (canvas.width !== region.side) canvas.width = canvas.height = region.side;
      context.drawImage(video, region.x, region.y, region.side, region.side, 0, 0, region.side, region.side);
      const text = await readQrCode(context.getImageData(0, 0, region.side, region.side));
      if (!scanning) return;
      if (text) {
        await stop();
        options.onDecoded(text);
        return;
      }
      options.onFrame();
    }
    // At most half of the page's time goes to reading, however slow the machine.
    const spent = performance.now() - started;
    timer = setTimeout(() => void look(), Math.max(1000 / options.fps - spent, spent));
  };
  void look();

  return {
    get isScanning() {
      return scanning;
    },
    stop,
  };
};
