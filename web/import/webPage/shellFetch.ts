import { base64ToBytes, desktopBridge, isDesktopShell, type DesktopBridge } from "../../shell";

export interface ShellResponse {
  readonly status: number;
  readonly ok: boolean;
  readonly contentType: string;
  readonly bytes: () => Promise<Uint8Array<ArrayBuffer>>;
  readonly text: () => Promise<string>;
  /** Lets go of a body that will not be read; the desktop shell holds only a few open at once. */
  readonly discard: () => void;
}

interface SentHead {
  readonly status: number;
  readonly headers: ReadonlyArray<readonly [string, string]>;
  readonly rid: number;
}

const noBody = new Set([101, 103, 204, 205, 304]);

/** The body in pieces; each piece's last byte says whether the body has ended. */
const readBody = async (bridge: DesktopBridge, rid: number): Promise<Uint8Array<ArrayBuffer>> => {
  const pieces: Uint8Array[] = [];
  let length = 0;
  for (;;) {
    const piece = base64ToBytes((await bridge.invoke("plugin:http|fetch_read_body", { rid })) as string);
    if (piece.length === 0 || piece[piece.length - 1] === 1) break;
    pieces.push(piece.subarray(0, piece.length - 1));
    length += piece.length - 1;
  }
  const body = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces) {
    body.set(piece, at);
    at += piece.length;
  }
  return body;
};

const utf8 = (bytes: Uint8Array) => new TextDecoder("utf-8").decode(bytes);

const throughShell = async (bridge: DesktopBridge, url: string): Promise<ShellResponse> => {
  const rid = await bridge.invoke("plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [], data: null } });
  const head = (await bridge.invoke("plugin:http|fetch_send", { rid })) as SentHead;
  let body: Promise<Uint8Array<ArrayBuffer>> | undefined;
  const discard = () => {
    if (body) return;
    body = Promise.resolve(new Uint8Array(0));
    bridge.invoke("plugin:http|fetch_cancel_body", { rid: head.rid }).catch(() => {});
  };
  if (noBody.has(head.status)) discard();
  const bytes = () => (body ??= readBody(bridge, head.rid));
  return {
    status: head.status,
    ok: head.status >= 200 && head.status <= 299,
    contentType: head.headers.find(([name]) => name.toLowerCase() === "content-type")?.[1] ?? "",
    bytes,
    text: async () => utf8(await bytes()),
    discard,
  };
};

const throughPage = async (url: string): Promise<ShellResponse> => {
  const response = await fetch(url);
  let body: Promise<Uint8Array<ArrayBuffer>> | undefined;
  const bytes = () => (body ??= response.arrayBuffer().then((buffer) => new Uint8Array(buffer)));
  return {
    status: response.status,
    ok: response.ok,
    contentType: response.headers.get("content-type") ?? "",
    bytes,
    text: async () => utf8(await bytes()),
    discard: () => {
      if (!body) response.body?.cancel().catch(() => {});
    },
  };
};

/** A GET through the desktop shell's HTTP service, free of the web view's cross-origin limits; elsewhere the page's fetch. */
export const shellFetch = (url: string): Promise<ShellResponse> => {
  const bridge = isDesktopShell() ? desktopBridge() : undefined;
  return bridge ? throughShell(bridge, url) : throughPage(url);
};
