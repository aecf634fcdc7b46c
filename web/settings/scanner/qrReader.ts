/** The reader the scanner looks with: shipped with the page, loaded on first use. */
import { prepareZXingModule, readBarcodes, type ReaderOptions } from "zxing-wasm/reader";
import readerWasm from "zxing-wasm/reader/zxing_reader.wasm?url";

const readerOptions: ReaderOptions = { formats: ["QRCode"], maxNumberOfSymbols: 1 };

/** Resolves once the reader can read; its own default would fetch its code from a public server. */
export const qrReaderReady = async (): Promise<void> => {
  await prepareZXingModule({
    overrides: { locateFile: (path: string, prefix: string) => (path.endsWith(".wasm") ? readerWasm : prefix + path) },
    fireImmediately: true,
  });
};

/** The text of the QR code in the picture, if it holds one that reads. */
export const readQrCode = async (picture: ImageData): Promise<string | undefined> =>
  (await readBarcodes(picture, readerOptions))[0]?.text || undefined;
