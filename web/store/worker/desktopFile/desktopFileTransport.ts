/**
 * How the database worker reaches its files in the desktop shell: synchronous
 * requests to the shell's own scheme (SQLite's file calls are synchronous).
 * A file is named "<store>/<file>".
 */
export interface DesktopFileTransport {
  /**
   * Opens this worker's own connection to the store's folder, once, before
   * any other call. The shell ties the file locks to it and ends them with it,
   * when the worker or its page goes away.
   */
  readonly connect?: (store: string) => Promise<void>;
  /** Bytes from `offset`; fewer than `length` at the end of the file. */
  readonly read: (file: string, offset: number, length: number) => Uint8Array;
  /** Several ranges in one request, each answered as `read` answers it. */
  readonly readRanges?: (file: string, ranges: ReadonlyArray<FileRange>) => Uint8Array[];
  readonly size: (file: string) => number;
  readonly exists: (file: string) => boolean;
  /** Applies a write batch (writeBatch.ts) and returns once it is on disk. */
  readonly write: (file: string, batch: Uint8Array) => void;
  readonly remove: (file: string) => void;
  /**
   * Raises the file's lock (SQLite's levels: 1 shared, 2 reserved, 3 pending,
   * 4 exclusive); false when another program holds a lock in the way. The
   * file must exist. The shell takes SQLite's own locks on the file, so other
   * SQLite programs see them.
   */
  readonly lock: (file: string, level: number) => boolean;
  /** Lowers the file's lock to 1 shared or 0 none. */
  readonly unlock: (file: string, level: number) => void;
  /** Whether anyone holds the reserved lock (or more) of the file. */
  readonly reserved: (file: string) => boolean;
}

export interface FileRange {
  readonly offset: number;
  readonly length: number;
}

/** Ranges as the shell's "readv" takes them: [u64 LE offset][u32 LE length] each. */
export const encodeRanges = (ranges: ReadonlyArray<FileRange>): Uint8Array => {
  const body = new Uint8Array(ranges.length * 12);
  const view = new DataView(body.buffer);
  ranges.forEach(({ offset, length }, i) => {
    view.setBigUint64(i * 12, BigInt(offset), true);
    view.setUint32(i * 12 + 8, length, true);
  });
  return body;
};

/** The shell's "readv" answer: for each range, [u32 LE count][count bytes]. */
export const decodeRangeAnswer = (answer: Uint8Array, ranges: number): Uint8Array[] => {
  const view = new DataView(answer.buffer, answer.byteOffset, answer.byteLength);
  const parts: Uint8Array[] = [];
  for (let at = 0; parts.length < ranges; ) {
    if (at + 4 > answer.length) throw new DesktopFileError("readv answer cut short");
    const count = view.getUint32(at, true);
    if (at + 4 + count > answer.length) throw new DesktopFileError("readv answer cut short");
    parts.push(answer.subarray(at + 4, at + 4 + count));
    at += 4 + count;
  }
  return parts;
};

const desktopFileBaseUrl = "morvel-app://localhost/db/";
/** Without it the shell refuses the request. */
const desktopFileRequestHeader = "X-Morvel-Db";
/** Names the worker's connection in every call but the one that opens it. */
const desktopFileConnectionHeader = "X-Morvel-Db-Connection";
/**
 * Gives back the receipt that ended the last read's answer: the shell counts an
 * answer against the connection until it hears the answer was read.
 */
const desktopFileReceiptHeader = "X-Morvel-Db-Receipt";
/** The connection's name and a receipt: 32 hexadecimal digits each. */
const tokenLength = 32;

/** A read's answer without its receipt, and the receipt. */
export const splitReceipt = (answer: Uint8Array): { readonly bytes: Uint8Array; readonly receipt: string } => {
  if (answer.length < tokenLength) throw new DesktopFileError("read answer without its receipt");
  return {
    bytes: answer.subarray(0, answer.length - tokenLength),
    receipt: new TextDecoder().decode(answer.subarray(answer.length - tokenLength)),
  };
};

class DesktopFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "DesktopFileError";
  }
}

/** Synchronous XMLHttpRequest, which a worker may use. */
export const createSchemeTransport = (baseUrl: string = desktopFileBaseUrl): DesktopFileTransport => {
  let token = "";
  /** The open answer that keeps the connection: it ends when this worker does. */
  let held: ReadableStreamDefaultReader<Uint8Array> | undefined;
  const connect = async (store: string) => {
    if (held) return;
    const response = await fetch(`${baseUrl}${store}/?op=connect`, {
      method: "POST",
      headers: { [desktopFileRequestHeader]: "1" },
    });
    if (!response.ok || !response.body)
      throw new DesktopFileError(`connect ${store} failed (${response.status}): ${await response.text()}`);
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let text = "";
    while (text.length < tokenLength) {
      const { value, done } = await reader.read();
      if (done) throw new DesktopFileError(`connect ${store} failed: the connection ended at once`);
      text += decoder.decode(value, { stream: true });
    }
    held = reader;
    token = text.slice(0, tokenLength);
  };
  /** The receipt of the last read's answer, given back with the next call. */
  let receipt = "";
  const request = (file: string, query: string, body: Uint8Array | null, binary: boolean): XMLHttpRequest => {
    const xhr = new XMLHttpRequest();
    xhr.open("POST", `${baseUrl}${file}?${query}`, false);
    xhr.setRequestHeader(desktopFileRequestHeader, "1");
    xhr.setRequestHeader(desktopFileConnectionHeader, token);
    if (receipt) xhr.setRequestHeader(desktopFileReceiptHeader, receipt);
    if (binary) xhr.responseType = "arraybuffer";
    xhr.send(body as XMLHttpRequestBodyInit | null);
    receipt = "";
    if (xhr.status !== 200) {
      const text = binary ? new TextDecoder().decode(xhr.response as ArrayBuffer) : xhr.responseText;
      throw new DesktopFileError(`${query.split("&")[0]} ${file} failed (${xhr.status}): ${text}`);
    }
    return xhr;
  };
  const readAnswer = (file: string, query: string, body: Uint8Array | null): Uint8Array => {
    const answer = splitReceipt(new Uint8Array(request(file, query, body, true).response as ArrayBuffer));
    receipt = answer.receipt;
    return answer.bytes;
  };
  return {
    connect,
    read: (file, offset, length) => readAnswer(file, `op=read&offset=${offset}&length=${length}`, null),
    readRanges: (file, ranges) => decodeRangeAnswer(readAnswer(file, "op=readv", encodeRanges(ranges)), ranges.length),
    size: (file) => Number(request(file, "op=size", null, false).responseText),
    exists: (file) => request(file, "op=exists", null, false).responseText === "1",
    write: (file, batch) => void request(file, "op=write", batch, false),
    remove: (file) => void request(file, "op=delete", null, false),
    lock: (file, level) => request(file, `op=lock&level=${level}`, null, false).responseText === "ok",
    unlock: (file, level) => void request(file, `op=unlock&level=${level}`, null, false),
    reserved: (file) => request(file, "op=reserved", null, false).responseText === "1",
  };
};
