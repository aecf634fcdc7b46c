/**
 * A small relay for tests: a WebSocket server on 127.0.0.1 on a free port,
 * speaking the relay protocol through `RelayCore`. Tests start and stop it,
 * and may stop and start it again on the same port to play an outage.
 */
import type { AddressInfo } from "node:net";
import { WebSocketServer, type WebSocket } from "ws";
import type { RelayHandler } from "./MemoryLink";
import { createRelayCore, type RelayCore, type RelayPeer } from "./RelayCore";

export interface TestRelay<Core extends RelayHandler = RelayCore> {
  readonly core: Core;
  readonly url: string;
  readonly port: number;
  /** Binary messages received and sent, with their bytes. */
  readonly traffic: { received: number; receivedBytes: number; sent: number; sentBytes: number };
  readonly connectionCount: () => number;
  /** Sends a text frame on every connection; clients must ignore it. */
  readonly sendText: (text: string) => void;
  /** Closes every connection and the server; the stored data stays for `restart`. */
  readonly stop: () => Promise<void>;
  /** Listens again on the same port with the same data. */
  readonly restart: () => Promise<void>;
}

const listen = (port: number): Promise<WebSocketServer> =>
  new Promise((resolve, reject) => {
    const server = new WebSocketServer({ host: "127.0.0.1", port });
    server.once("listening", () => resolve(server));
    server.once("error", reject);
  });

export async function startTestRelay(): Promise<TestRelay>;
/** A relay that answers with a handler of the test's own, scripted to misbehave. */
export async function startTestRelay<Core extends RelayHandler>(core: Core): Promise<TestRelay<Core>>;
export async function startTestRelay(core: RelayHandler = createRelayCore()): Promise<TestRelay<RelayHandler>> {
  const traffic = { received: 0, receivedBytes: 0, sent: 0, sentBytes: 0 };
  const sockets = new Set<WebSocket>();
  let server = await listen(0);
  const port = (server.address() as AddressInfo).port;

  const attach = (wss: WebSocketServer) => {
    wss.on("connection", (socket) => {
      sockets.add(socket);
      const peer: RelayPeer = {
        send: (bytes) => {
          if (socket.readyState !== socket.OPEN) return;
          traffic.sent++;
          traffic.sentBytes += bytes.length;
          socket.send(bytes);
        },
      };
      socket.on("message", (data, isBinary) => {
        if (!isBinary) return;
        const bytes = new Uint8Array(Buffer.isBuffer(data) ? data : Buffer.concat(data as Buffer[]));
        traffic.received++;
        traffic.receivedBytes += bytes.length;
        core.handle(bytes, peer);
      });
      socket.on("close", () => {
        sockets.delete(socket);
        core.disconnect?.(peer);
      });
    });
  };
  attach(server);

  const stop = () =>
    new Promise<void>((resolve) => {
      for (const socket of sockets) socket.terminate();
      sockets.clear();
      server.close(() => resolve());
    });

  return {
    core,
    url: `ws://127.0.0.1:${port}`,
    port,
    traffic,
    connectionCount: () => sockets.size,
    sendText: (text) => {
      for (const socket of sockets) socket.send(text);
    },
    stop,
    restart: async () => {
      server = await listen(port);
      attach(server);
    },
  };
}
