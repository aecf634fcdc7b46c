import { err, ok, type Result } from "../types/result";
import { abortError, type AbortError } from "./abortable";
import { retryWithBackoff, type RetryError } from "./backoff";

export interface WebSocketConnectError {
  readonly type: "WebSocketConnectError";
  readonly event: unknown;
}

export interface WebSocketConnectionError {
  readonly type: "WebSocketConnectionError";
  readonly event: unknown;
}

export interface WebSocketConnectionCloseError {
  readonly type: "WebSocketConnectionCloseError";
  readonly event: unknown;
}

export interface WebSocketSendError {
  readonly type: "WebSocketSendError";
}

export type WebSocketTransportError =
  | WebSocketConnectError
  | WebSocketConnectionError
  | WebSocketConnectionCloseError
  | RetryError<WebSocketConnectError | WebSocketConnectionCloseError>;

/** The part of a WebSocket the transport uses; the browser's and Node's `ws` both fit. */
export interface SocketLike {
  binaryType: string;
  readonly readyState: number;
  // Each kind of socket hands its own event type, so only `any` lets both in.
  /* eslint-disable @typescript-eslint/no-explicit-any */
  onopen: ((event: any) => void) | null;
  onclose: ((event: any) => void) | null;
  onerror: ((event: any) => void) | null;
  onmessage: ((event: any) => void) | null;
  /* eslint-enable @typescript-eslint/no-explicit-any */
  send(data: Uint8Array): void;
  close(): void;
}

export type SocketConstructor = new (url: string) => SocketLike;

const CONNECTING = 0;
const OPEN = 1;
const CLOSING = 2;
const CLOSED = 3;

export interface CloseInfo {
  readonly code: number;
  readonly reason: string;
  readonly wasClean: boolean;
}

export interface WebSocketTransportOptions {
  readonly binaryType: "arraybuffer" | "blob";
  readonly onOpen?: () => void;
  readonly onClose?: (event: CloseInfo) => void;
  readonly onMessage?: (data: unknown) => void;
  readonly onError?: (error: WebSocketTransportError) => void;
}

interface WebSocketTransportDeps {
  readonly WebSocket?: SocketConstructor;
  /** Uniform numbers in [0, 1), for the back-off's jitter. */
  readonly random: () => number;
}

export interface WebSocketTransport {
  readonly send: (data: Uint8Array) => Result<void, WebSocketSendError>;
  readonly isOpen: () => boolean;
  /**
   * Gives up the current connection as if it had closed, without waiting for
   * a socket that may never report it, and opens a new one after the usual wait.
   */
  readonly reconnect?: () => void;
  readonly dispose: () => void;
}

/** The close a deliberate reconnection reports. */
const unansweredClose: CloseInfo = { code: 4000, reason: "The relay stopped answering", wasClean: false };

export type CreateWebSocketTransport = (
  url: string,
  options: WebSocketTransportOptions,
) => WebSocketTransport;

/**
 * A socket that reconnects by itself, without limit, after a growing delay.
 * The count of failed attempts is never reset, so a relay that accepts and
 * then drops connections is not hammered.
 */
export const createWebSocketTransport = (
  url: string,
  options: WebSocketTransportOptions,
  deps: WebSocketTransportDeps,
): WebSocketTransport => {
  const Socket = deps.WebSocket ?? (globalThis.WebSocket as unknown as SocketConstructor);
  const loop = new AbortController();
  let disposed = false;
  let socket: SocketLike | null = null;
  let endAttempt: ((result: Result<void, AttemptError>) => void) | null = null;

  type AttemptError = WebSocketConnectError | WebSocketConnectionCloseError | AbortError;

  const detachAndClose = (old: SocketLike) => {
    old.onopen = old.onclose = old.onerror = old.onmessage = null;
    if (old.readyState !== CLOSING && old.readyState !== CLOSED) old.close();
  };

  const attempt = (): Promise<Result<void, AttemptError>> =>
    new Promise((resolve) => {
      if (disposed) {
        resolve(ok());
        return;
      }
      if (socket) detachAndClose(socket);
      const current = new Socket(url);
      socket = current;
      current.binaryType = options.binaryType;
      let opened = false;
      let ended = false;
      const end = (result: Result<void, AttemptError>) => {
        if (ended) return;
        ended = true;
        endAttempt = null;
        resolve(result);
      };
      endAttempt = end;
      current.onopen = () => {
        opened = true;
        options.onOpen?.();
      };
      current.onerror = (event: unknown) => {
        if (opened) {
          options.onError?.({ type: "WebSocketConnectionError", event });
          return;
        }
        const error: WebSocketConnectError = { type: "WebSocketConnectError", event };
        options.onError?.(error);
        end(err(error));
      };
      current.onclose = (event: CloseInfo) => {
        options.onClose?.(event);
        end(err({ type: "WebSocketConnectionCloseError", event }));
      };
      current.onmessage = (event: { data: unknown }) => options.onMessage?.(event.data);
    });

  void retryWithBackoff<void, WebSocketConnectError | WebSocketConnectionCloseError>(attempt, {
    retries: Number.MAX_SAFE_INTEGER,
    signal: loop.signal,
    random: deps.random,
  }).then((result) => {
    if (!result.ok && result.error.type !== "AbortError") options.onError?.(result.error);
  });

  return {
    send: (data) => {
      if (!socket || socket.readyState === CONNECTING) return err({ type: "WebSocketSendError" });
      socket.send(data);
      return ok();
    },
    isOpen: () => socket?.readyState === OPEN,
    reconnect: () => {
      if (disposed || !socket || !endAttempt) return;
      const end = endAttempt;
      detachAndClose(socket);
      socket = null;
      options.onClose?.(unansweredClose);
      end(err({ type: "WebSocketConnectionCloseError", event: unansweredClose }));
    },
    dispose: () => {
      if (disposed) return;
      disposed = true;
      loop.abort(abortError("disposed"));
      if (socket) detachAndClose(socket);
      socket = null;
      endAttempt?.(ok());
    },
  };
};
