// What an update test needs around the real program: a throwaway release key made
// with minisign, builds of the program configured for a local update server, signed
// packages, and that server on 127.0.0.1.
import { execFile } from "node:child_process";
import { createServer, type Server } from "node:http";
import { readFileSync } from "node:fs";
import type { AddressInfo } from "node:net";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { ROOT } from "../host/harness";

const exec = promisify(execFile);

// The name this machine's packages carry in the manifest.
export const PLATFORM = `linux-${{ x64: "x86_64", arm64: "aarch64", ia32: "i686", arm: "armv7", riscv64: "riscv64" }[process.arch as string] ?? process.arch}`;

export interface ReleaseKey {
  // The configured form: the public key file as one base64 text.
  pubkey: string;
  sign(file: string, trustedComment: string): Promise<string>;
}

export async function makeReleaseKey(dir: string): Promise<ReleaseKey> {
  const pub = path.join(dir, "release.pub");
  const sec = path.join(dir, "release.key");
  await exec("minisign", ["-G", "-W", "-f", "-p", pub, "-s", sec]);
  return {
    pubkey: readFileSync(pub).toString("base64"),
    async sign(file, trustedComment) {
      const signature = `${file}.minisig`;
      await exec("minisign", ["-S", "-s", sec, "-m", file, "-x", signature, "-t", trustedComment]);
      return readFileSync(signature, "utf8");
    },
  };
}

export interface UpdateServer {
  url(pathname: string): string;
  // Answers a path with the body from `answer`, read at each request.
  serve(pathname: string, answer: () => Buffer | string): void;
  requests(pathname: string): number;
  close(): Promise<void>;
}

export async function startUpdateServer(): Promise<UpdateServer> {
  const answers = new Map<string, () => Buffer | string>();
  const counts = new Map<string, number>();
  const server: Server = createServer((request, response) => {
    const pathname = request.url ?? "/";
    const answer = answers.get(pathname);
    if (!answer) {
      response.writeHead(404).end();
      return;
    }
    const body = answer();
    response.writeHead(200, { "Content-Length": Buffer.byteLength(body) });
    response.end(body, () => counts.set(pathname, (counts.get(pathname) ?? 0) + 1));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: (pathname) => `http://127.0.0.1:${port}${pathname}`,
    serve: (pathname, answer) => void answers.set(pathname, answer),
    requests: (pathname) => counts.get(pathname) ?? 0,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

// Builds the probe program (the program with a script hook) as version `version` (else
// the project's own), for an update server at `endpoint` that may be plain http on
// 127.0.0.1, and copies it to `destination`. Only what these set is compiled again, in
// the program's build folder (tests/host/CMakeLists.txt), locked from writing the
// values to copying, since other test runs may build it too.
export async function buildProgram(options: {
  version?: string;
  endpoint: string;
  pubkey: string;
  destination: string;
}): Promise<void> {
  const raw = (text: string) => `R"morvel(${text})morvel"`;
  const version = options.version ? raw(options.version) : "MORVEL_OWN_VERSION";
  const steps = `
    set -e
    mkdir -p "$VARIANT/services/updater"
    printf '%s\n' "$CONTEXT_VALUES" > "$VARIANT/context_values.hpp"
    printf '%s\n' "$BUILD_SETTINGS" > "$VARIANT/services/updater/build_settings.hpp"
    cmake --build "$ROOT/build" --target morvel-update-variant -j "$JOBS"
    cp "$ROOT/build/tests/host/morvel-update-variant" "$DESTINATION"
  `;
  await exec("flock", [path.join(ROOT, "build/update-variant.lock"), "sh", "-c", steps], {
    maxBuffer: 64 << 20,
    env: {
      ...process.env,
      ROOT,
      VARIANT: path.join(ROOT, "build/update-variant"),
      CONTEXT_VALUES: [
        `#define MORVEL_VERSION_TEXT ${version}`,
        `#define MORVEL_UPDATER_ENDPOINT_TEXT ${raw(options.endpoint)}`,
        `#define MORVEL_UPDATER_PUBKEY_TEXT ${raw(options.pubkey)}`,
      ].join("\n"),
      BUILD_SETTINGS: ["#pragma once", `#define MORVEL_VERSION ${version}`, "#define MORVEL_UPDATER_ALLOW_LOOPBACK_HTTP 1"].join("\n"),
      JOBS: String(Math.min(4, os.availableParallelism())),
      DESTINATION: options.destination,
    },
  });
}
